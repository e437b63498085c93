#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <string>
#include <unistd.h>

#include "../support/harness.h"
#include "driver/simulate.h"
#include "gen/generate.h"
#include "gen/max_time.h"
#include "gen/program.h"
#include "gen/random.h"
#include "gen/uunifast.h"
#include "gen/writer.h"
#include "taskset/fail.h"
#include "taskset/loader.h"

namespace tickplan {
namespace {

// The published splitmix64 sequence from state 1234567: each output is the
// mix of the state advanced once more.
TEST(GenRandomTest, SplitmixMatchesThePublishedSequence) {
  const uint64_t expected[] = {6457827717110365317ULL, 3203168211198807973ULL, 9817491932198370423ULL};
  uint64_t state = 1234567;
  for (uint64_t value : expected) {
    EXPECT_EQ(splitmix64(state), value);
    state += 0x9e3779b97f4a7c15ULL;
  }
}

TEST(GenRandomTest, DrawsStayInTheirRangesAndReachBothEnds) {
  random_source random(7);
  bool low = false, high = false;
  for (int k = 0; k < 20000; ++k) {
    double u = random.unit();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    int64_t v = random.between(3, 9);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 9);
    low = low || v == 3;
    high = high || v == 9;
  }
  EXPECT_TRUE(low && high);
}

// Over many draws each share's mean is U/n to within five standard errors
// (from the sample's own spread), the shares sum to U before rounding, and
// up to U = 1 no vector is ever discarded.
TEST(GenUunifastTest, SharesAverageUOverNSumToUAndNeverDiscardUpToOne) {
  struct point { int n; double u; };
  for (point p : {point{2, 0.5}, point{8, 0.75}, point{8, 1.0}, point{24, 1.0}, point{4, 2.5}}) {
    SCOPED_TRACE("n=" + std::to_string(p.n) + " U=" + std::to_string(p.u));
    random_source random(42);
    const int draws = 20000;
    std::vector<double> sum(static_cast<std::size_t>(p.n)), squares(sum.size());
    int discarded = 0;
    for (int k = 0; k < draws; ++k) {
      uunifast_draw d = uunifast_discard(p.n, p.u, random);
      ASSERT_TRUE(d.shares);
      discarded += d.discarded;
      EXPECT_NEAR(std::accumulate(d.shares->begin(), d.shares->end(), 0.0), p.u, 1e-12);
      for (std::size_t i = 0; i < sum.size(); ++i) {
        ASSERT_GE((*d.shares)[i], 0.0);
        ASSERT_LE((*d.shares)[i], 1.0);
        sum[i] += (*d.shares)[i];
        squares[i] += (*d.shares)[i] * (*d.shares)[i];
      }
    }
    if (p.u <= 1.0) EXPECT_EQ(discarded, 0);
    else EXPECT_GT(discarded, 0);
    for (std::size_t i = 0; i < sum.size(); ++i) {
      double mean = sum[i] / draws;
      double sd = std::sqrt(squares[i] / draws - mean * mean);
      EXPECT_NEAR(mean, p.u / p.n, 5 * sd / std::sqrt(double{draws})) << "share " << i;
    }
  }
}

TEST(GenUunifastTest, GivesUpWhenNoVectorCanFit) {
  random_source random(1);
  uunifast_draw d = uunifast_discard(4, 4.0, random, 1000);
  EXPECT_FALSE(d.shares);
  EXPECT_EQ(d.discarded, 1000);
}

// The default MAXTIME against a direct search: the hyperperiod when it
// keeps every deadline at most 32767, otherwise the largest run that does.
TEST(GenMaxTimeTest, HyperperiodWhereItFitsElseTheLongestRun) {
  auto fits = [](int m, const std::vector<int>& periods) {
    if (m > 32766) return false;
    for (int p : periods) if (last_deadline(m, p) > 32767) return false;
    return true;
  };
  std::vector<std::vector<int>> cases = {{10, 20, 50}, {195, 156, 31}, {997, 991}, {32767}, {1}, {16384}, {1000, 999, 998}};
  for (const std::vector<int>& periods : cases) {
    int m = default_max_time(periods);
    ASSERT_TRUE(fits(m, periods));
    int64_t h = 1;
    for (int p : periods) h = std::lcm(h, int64_t{p});
    if (fits(static_cast<int>(std::min<int64_t>(h, 40000)), periods)) EXPECT_EQ(m, h);
    else EXPECT_FALSE(fits(m + 1, periods));
  }
  EXPECT_EQ(default_max_time({10, 20, 50}), 100);
  EXPECT_EQ(default_max_time({32767}), 32766);
  EXPECT_EQ(default_max_time({16384}), 16384 - 1);
}

TEST(GenMaxTimeTest, AGivenMaxtimeIsCheckedAgainstEveryPeriodOfTheRange) {
  EXPECT_FALSE(period_past_range(31767, {10, 1000}));
  EXPECT_EQ(period_past_range(32000, {10, 1000}), 800);
  EXPECT_FALSE(period_past_range(32766, {1, 1}));
}

std::string temp_path(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("tickplan-gen-" + std::to_string(getpid()) + "-" + name)).string();
}

// Sets over a spread of options: each written file reads back as the same
// set with no error, keeps 1 <= C <= T, a name within 50 characters and a
// MAXTIME that keeps every deadline in range, and runs under all four
// policies without a refusal.
TEST(GenSetTest, EveryFileReadsBackAndRunsUnderEveryPolicy) {
  std::vector<gen_options> table;
  for (int n : {1, 8, 24}) {
    for (double u : {0.05, 0.75, 1.0, 1.2}) {
      if (u > n) continue;
      gen_options o;
      o.n = n;
      o.utilisation = u;
      table.push_back(o);
    }
  }
  gen_options wide;
  wide.n = 24;
  wide.utilisation = 11.5;
  wide.periods = {1, 32767};
  wide.seed = UINT64_MAX;
  wide.index = MAX_SET_INDEX;
  table.push_back(wide);
  gen_options ones = wide;
  ones.periods = {1, 1};
  ones.utilisation = 3;
  ones.index = 1;
  table.push_back(ones);
  gen_options uniform = table[5];
  uniform.spread = period_spread::uniform;
  uniform.max_time = 500;
  uniform.high_share = 1.0;
  table.push_back(uniform);

  std::string path = temp_path("set.tp");
  sim_options quiet{.timeline = false, .jobs = false, .all_events = false};
  for (gen_options o : table) {
    for (uint64_t k = 0; k < 12; ++k, o.seed += 1) {
      generated_set made = generate_set(o);
      SCOPED_TRACE(gen_command(o));
      ASSERT_LE(made.set.name.size(), 50u);
      ASSERT_GE(made.set.max_time, 0);
      for (const task_spec& t : made.set.tasks) {
        ASSERT_GE(t.exec_time, 1);
        ASSERT_LE(t.exec_time, t.period);
        ASSERT_LE(last_deadline(made.set.max_time, t.period), 32767);
      }
      testing::write_file(path, task_set_text(made.set, "made by " + gen_command(o)));
      task_set back;
      ASSERT_NO_THROW(back = read_task_set(path.c_str()));
      EXPECT_EQ(back.name, made.set.name);
      EXPECT_EQ(back.max_time, made.set.max_time);
      ASSERT_EQ(back.tasks.size(), made.set.tasks.size());
      for (std::size_t i = 0; i < back.tasks.size(); ++i) {
        EXPECT_EQ(back.tasks[i].name, made.set.tasks[i].name);
        EXPECT_EQ(back.tasks[i].critical, made.set.tasks[i].critical);
        EXPECT_EQ(back.tasks[i].period, made.set.tasks[i].period);
        EXPECT_EQ(back.tasks[i].exec_time, made.set.tasks[i].exec_time);
      }
      for (char letter : std::string("relm")) ASSERT_NO_THROW(simulate(back, letter, quiet)) << letter;
    }
  }
  std::filesystem::remove(path);
}

TEST(GenSetTest, HighShareMarksThatManyTasks) {
  gen_options o;
  o.n = 10;
  for (double share : {0.0, 0.25, 0.5, 1.0}) {
    o.high_share = share;
    task_set set = generate_set(o).set;
    long high = std::count_if(set.tasks.begin(), set.tasks.end(), [](const task_spec& t) { return t.critical; });
    EXPECT_EQ(high, std::lround(share * 10));
  }
}

TEST(GenSetTest, NameStaysWithinFiftyCharactersForTheLongestInputs) {
  gen_options o;
  o.n = 24;
  o.utilisation = 0.000123456789;
  o.seed = UINT64_MAX;
  o.index = MAX_SET_INDEX;
  o.periods = {10, 10};
  task_set set = generate_set(o).set;
  EXPECT_EQ(set.name, "n24 U0.00012 u2.4000 s18446744073709551615 #999999");
}

// The program's batch: --index K alone remakes file K of a --count batch,
// byte for byte.
int run_gen(std::vector<std::string> args, std::string& out_text) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  args.insert(args.begin(), "tickplan-gen");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::FILE* err = std::fopen("/dev/null", "w");
  int status = gen_program(static_cast<int>(args.size()), argv.data(), out, err);
  std::fclose(out);
  std::fclose(err);
  out_text.assign(text, size);
  std::free(text);
  return status;
}

TEST(GenProgramTest, IndexAloneRemakesOneFileOfABatch) {
  std::string dir = temp_path("batch");
  std::string out;
  ASSERT_EQ(run_gen({"-n", "5", "-u", "0.9", "--seed", "9", "--count", "12", "--out", dir}, out), 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "/set-0001.tp"));
  ASSERT_EQ(run_gen({"-n", "5", "-u", "0.9", "--seed", "9", "--index", "11"}, out), 0);
  EXPECT_EQ(out, testing::read_file(dir + "/set-0011.tp"));
  EXPECT_NE(out, testing::read_file(dir + "/set-0010.tp"));
  std::filesystem::remove_all(dir);
}

TEST(GenProgramTest, BadValuesEndWithStatusTwo) {
  const std::vector<std::vector<std::string>> table = {
      {"-n", "0", "-u", "0.5"},        {"-n", "25", "-u", "0.5"},
      {"-n", "4", "-u", "0"},          {"-n", "4", "-u", "4.01"},
      {"-n", "4", "-u", "inf"},        {"-n", "4", "-u", "0.5", "--high", "1.5"},
      {"-n", "4", "-u", "0.5", "--periods", "10"}, {"-n", "4", "-u", "0.5", "--periods", "20:10"},
      {"-n", "4", "-u", "0.5", "--periods", "1:32768"}, {"-n", "4", "-u", "0.5", "--maxtime", "-1"},
      {"-n", "4", "-u", "0.5", "--maxtime", "32767"}, {"-n", "4", "-u", "0.5", "--seed", "x"},
      {"-n", "4", "-u", "0.5", "--count", "2"},  {"-n", "4", "-u", "0.5", "--index", "0"},
      {"-u", "0.5"},
  };
  for (const auto& args : table) {
    std::string out;
    std::string line;
    for (const std::string& a : args) line += a + " ";
    EXPECT_EQ(run_gen(args, out), 2) << line;
    EXPECT_EQ(out, "");
  }
}

}  // namespace
}  // namespace tickplan
