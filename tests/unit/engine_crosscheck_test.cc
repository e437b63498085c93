// The engine against tickplan's core over thousands of generated sets:
// every policy, short runs with many ties and long ones up to MAXTIME
// 32766, each compared job by job, event by event and tick by tick.
#include <gtest/gtest.h>

#include <random>

#include "../support/engine_compare.h"
#include "taskset/fail.h"

namespace tickplan {
namespace {

int draw(std::mt19937_64& gen, int lo, int hi) {
  return lo + static_cast<int>(gen() % static_cast<uint64_t>(hi - lo + 1));
}

// One to `most` tasks, periods up to `longest`, loads around and above 1
// so that failures and lost deadlines are common.
task_set generated_set(std::mt19937_64& gen, int most, int longest,
                       int last_tick) {
  task_set set;
  set.name = "generated";
  set.max_time = static_cast<int16_t>(draw(gen, 0, last_tick));
  int n = draw(gen, 1, most);
  for (int i = 0; i < n; ++i) {
    task_entry t;
    t.name = std::string("t") + task_letter(static_cast<std::size_t>(i));
    t.critical = draw(gen, 0, 2) != 0;
    t.period = static_cast<int16_t>(draw(gen, 1, longest));
    int top = std::min<int>(t.period, 2 * t.period / n + 1);
    t.exec_time = static_cast<int16_t>(draw(gen, 1, top));
    set.tasks.push_back(t);
  }
  return set;
}

std::string describe(const task_set& set) {
  std::string text = "MAXTIME " + std::to_string(set.max_time) + ":";
  for (const task_entry& t : set.tasks) {
    text += " (" + std::to_string(t.exec_time) + ", " +
            std::to_string(t.period) + (t.critical ? ", HIGH)" : ")");
  }
  return text;
}

// Whether the core accepts the set (its last deadline within 16 bits).
bool core_accepts(const task_set& set) {
  for (const task_entry& t : set.tasks) {
    if (static_cast<int>(set.max_time) / t.period * t.period + t.period > 32767)
      return false;
  }
  return true;
}

TEST(EngineCrossCheck, GivesTheCoresRunOnGeneratedSets) {
  std::mt19937_64 gen(20270104);
  int compared = 0;
  int with_failures = 0;
  int with_lost = 0;
  for (int round = 0; round < 4000; ++round) {
    task_set set = round < 3000   ? generated_set(gen, 6, 16, 200)
                   : round < 3900 ? generated_set(gen, 24, 400, 4000)
                                  : generated_set(gen, 24, 3000, 32766);
    if (!core_accepts(set)) continue;
    SCOPED_TRACE(describe(set));
    for (char letter : std::string("relm")) {
      SCOPED_TRACE(std::string("policy ") + letter);
      std::string difference = engine_difference(set, letter);
      ASSERT_EQ(difference, "");
      ++compared;
      run_result core = simulate(set, letter, {false, false, false, stderr});
      with_failures += core.failures > 0;
      with_lost += core.lost > 0;
    }
  }
  EXPECT_GT(compared, 12000);
  // Enough runs of each kind for the comparison to mean something.
  EXPECT_GT(with_failures, 3000);
  EXPECT_GT(with_lost, 1000);
}

// The overloaded sets where the laxity policies drop jobs that still hold
// the processor: the core's own corner cases.
TEST(EngineCrossCheck, GivesTheCoresRunOnOverloadedSets) {
  const task_set sets[] = {
      {"o", 60, {{"a", false, 3, 2}, {"b", false, 4, 3}, {"c", true, 5, 2}}},
      {"o", 100, {{"a", true, 2, 2}, {"b", true, 3, 2}}},
      {"o", 200, {{"a", false, 7, 5}, {"b", true, 7, 5}, {"c", false, 1, 1}}},
  };
  for (const task_set& set : sets) {
    SCOPED_TRACE(describe(set));
    for (char letter : std::string("relm")) {
      SCOPED_TRACE(std::string("policy ") + letter);
      EXPECT_EQ(engine_difference(set, letter), "");
    }
  }
}

}  // namespace
}  // namespace tickplan
