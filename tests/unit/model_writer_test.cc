// The model writer: every model written in either format reads back to the
// same model; the names a model file cannot hold are refused by name.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/from_task_set.h"
#include "model/reader.h"
#include "model/writer.h"
#include "taskset/loader.h"

namespace tickplan {
namespace {

// Covers the round trip through write_model and parse_model, for example files and for one
// hand-built model, and the answers of unwritable_reason for lists of task names. Both round-trip
// tests end in expect_same, which compares field by field so that a failure shows which value
// changed; a new model field needs its own line there, or its loss goes unnoticed. The task counts
// are asserted first, because the loop indexes both lists by the length of the first.
void expect_same(const model& a, const model& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.horizon, b.horizon);
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.on_miss, b.on_miss);
  EXPECT_EQ(a.on_doomed, b.on_doomed);
  EXPECT_EQ(a.ties, b.ties);
  EXPECT_EQ(a.preemptive, b.preemptive);
  ASSERT_EQ(a.tasks.size(), b.tasks.size());
  for (std::size_t i = 0; i < a.tasks.size(); ++i) {
    const model_task& x = a.tasks[i];
    const model_task& y = b.tasks[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.period, y.period);
    EXPECT_EQ(x.deadline, y.deadline);
    EXPECT_EQ(x.offset, y.offset);
    EXPECT_EQ(x.jitter, y.jitter);
    EXPECT_EQ(x.wcet, y.wcet);
    EXPECT_EQ(x.bcet, y.bcet);
    EXPECT_EQ(x.execution, y.execution);
    EXPECT_EQ(x.arrival, y.arrival);
    EXPECT_EQ(x.slack, y.slack);
    EXPECT_EQ(x.release, y.release);
    EXPECT_EQ(x.priority, y.priority);
    EXPECT_EQ(x.critical, y.critical);
    EXPECT_EQ(x.blocking, y.blocking);
  }
}

// Every example, task set or model, in both formats.
TEST(ModelWriter, EveryExampleReadsBackTheSame) {
  int seen = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(TICKPLAN_EXAMPLES)) {
    std::string path = entry.path().string();
    model m;
    if (entry.path().extension() == ".tp") {
      m = model_from_task_set(read_task_set(path.c_str(), stderr));
    } else if (is_model_path(path)) {
      m = read_model_file(path);
    } else {
      // Directories and files of other kinds end here, before they count as seen.
      continue;
    }
    SCOPED_TRACE(path);
    ++seen;
    // An empty reason means the model can be written; otherwise the test stops before write_model
    // gets it.
    ASSERT_EQ(unwritable_reason(m), "");
    for (model_format f : {model_format::toml, model_format::json}) {
      std::string text = write_model(m, f);
      expect_same(m, parse_model(text, "back", f));
    }
  }
  // Without this count, a directory holding no examples would pass with nothing compared.
  EXPECT_GT(seen, 12);
}

TEST(ModelWriter, EscapesNamesAndKeepsEveryKey) {
  model m;
  m.name = "quote \" slash \\ tab \t bell \x07 é";
  // This is 2^62 - 1, which a reader going through a double would round up to 2^62.
  m.horizon = 4611686018427387903;
  m.horizon_given = true;
  m.seed = 9;
  m.on_miss = miss_rule::skip;
  m.on_doomed = doomed_rule::drop;
  m.ties = tie_rule::file_order;
  m.preemptive = false;
  model_task t;
  t.name = "line\nfeed";
  t.period = 7;
  t.deadline = 9;
  t.offset = 2;
  t.jitter = 1;
  t.wcet = 3;
  t.bcet = 2;
  t.execution = execution_kind::uniform;
  t.arrival = arrival_kind::sporadic;
  // 0.1 has no finite binary form and the comparison is exact, so the text must carry enough
  // digits to restore the same value.
  t.slack = 0.1;
  t.release = release_kind::random;
  t.priority = 4;
  t.critical = true;
  t.blocking = 6;
  m.tasks.push_back(t);
  for (model_format f : {model_format::toml, model_format::json})
    expect_same(m, parse_model(write_model(m, f), "back", f));
}

TEST(ModelWriter, NamesTheFirstNameItCannotWrite) {
  struct c {
    std::vector<std::string> names;
    const char* reason;
  };
  // Reasons number tasks from 1 and blame a repeat on the later task, so a, a names task 2. The
  // last row completes the character that the row before cuts short.
  const c cases[] = {
      {{"a", "a"}, "task 2's name \"a\" is that of an earlier task"},
      {{"a", ""}, "task 2's name is empty"},
      {{"\xff"}, "task 1's name is not UTF-8"},
      {{"\xc0\x80"}, "task 1's name is not UTF-8"},      // an overlong form
      {{"\xed\xa0\x80"}, "task 1's name is not UTF-8"},  // a surrogate
      {{"\xe2\x82"}, "task 1's name is not UTF-8"},      // cut short
      {{"ok \xe2\x82\xac"}, ""},
  };
  for (const c& k : cases) {
    model m;
    m.name = "s";
    for (const std::string& n : k.names) {
      model_task t;
      t.name = n;
      // These fields are equal in every task, so only the names differ between cases.
      t.period = t.deadline = t.wcet = t.bcet = 1;
      m.tasks.push_back(t);
    }
    EXPECT_EQ(unwritable_reason(m), k.reason);
  }
}

}  // namespace
}  // namespace tickplan
