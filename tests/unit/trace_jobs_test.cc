// tickplan-trace's jobs and events on small runs worked by hand, one per
// policy, checked row by row and against tickplan's report of the same run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "../support/harness.h"
#include "../support/report_check.h"
#include "../support/trace_harness.h"

namespace tickplan {
namespace {

struct worked_run {
  const char* title;
  char policy;
  int max_time;
  std::vector<std::string> tasks;
  const char* timeline;
  int ctx_switches;
  const char* csv;  // the rows after the header
};

const worked_run kRuns[] = {
    // RM, a (20, 10) over b (50, 25): b has run 20 ticks when its deadline
    // 50 passes; b's second job runs 50-59 and 70-79, across the report's
    // border at 75, and is still pending with a's fifth at the last tick.
    {"rm_miss_and_border",
     'r',
     80,
     {"A, low, 20, 10.", "B, low, 50, 25."},
     "aaaaaaaaaabbbbbbbbbbaaaaaaaaaabbbbbbbbbbaaaaaaaaaabbbbbbbbbbaaaaaaaaaabbbbbbbbbba",
     9,
     "a,A,1,0,20,0,10,10,10,0,met,\n"
     "b,B,1,0,50,10,,,20,2,missed,\n"
     "a,A,2,20,40,20,30,10,10,0,met,\n"
     "a,A,3,40,60,40,50,10,10,0,met,\n"
     "b,B,2,50,100,50,,,20,2,pending,\n"
     "a,A,4,60,80,60,70,10,10,0,met,\n"
     "a,A,5,80,100,80,,,1,0,pending,\n"},
    // EDF, a (30, 20) and b (40, 25): b1 misses at 40 while it runs and
    // gives way to a2 (deadline 60 before 80); b2 runs from 60 across 75
    // to the end, a3 never starts.
    {"edf_miss_while_running",
     'e',
     77,
     {"A, low, 30, 20.", "B, low, 40, 25."},
     "aaaaaaaaaaaaaaaaaaaabbbbbbbbbbbbbbbbbbbbaaaaaaaaaaaaaaaaaaaabbbbbbbbbbbbbbbbbb",
     4,
     "a,A,1,0,30,0,20,20,20,0,met,\n"
     "b,B,1,0,40,20,,,20,0,missed,\n"
     "a,A,2,30,60,40,60,30,20,0,met,\n"
     "b,B,2,40,80,60,,,18,0,pending,\n"
     "a,A,3,60,90,,,,0,0,pending,\n"},
    // LLF, a and b both (10, 6): they trade the processor as their
    // laxities meet; b's laxity falls below 0 at 9, its deadline passes at
    // 10, and both second jobs are pending at 14.
    {"llf_lost_then_missed",
     'l',
     14,
     {"A, low, 10, 6.", "B, low, 10, 6."},
     "abbaabbaaaabbaa",
     8,
     "a,A,1,0,10,0,10,10,6,2,met,\n"
     "b,B,1,0,10,1,,,4,2,missed,9\n"
     "a,A,2,10,20,10,,,3,1,pending,\n"
     "b,B,2,10,20,11,,,2,1,pending,\n"},
    // MUF, a and b both HIGH with period 4: b (3 ticks) does not fit beside
    // a and waits among the others; it is lost in the tick after its
    // laxity reaches 0, twice, the second time still pending at the end.
    {"muf_rejected_task_lost",
     'm',
     7,
     {"A, HIGH, 4, 2.", "B, HIGH, 4, 3."},
     "aaZZaaZZ",
     2,
     "a,A,1,0,4,0,2,2,2,0,met,\n"
     "b,B,1,0,4,,,,0,0,missed,2\n"
     "a,A,2,4,8,4,6,2,2,0,met,\n"
     "b,B,2,4,8,,,,0,0,pending,6\n"},
};

// Names the case in test listings, instead of its bytes.
void PrintTo(const worked_run& c, std::ostream* os) {
  *os << c.title;
}

class TraceJobsTest : public ::testing::TestWithParam<worked_run> {};

TEST_P(TraceJobsTest, JobsAsWorkedByHandAndAsTickplanReports) {
  const worked_run& run = GetParam();
  std::string path = ::testing::TempDir() + "trace_jobs_" + run.title + ".tp";
  testing::write_file(
      path, testing::task_set_file(run.title, run.max_time, run.tasks));
  std::string option = std::string("-") + run.policy;

  testing::captured_program csv =
      testing::run_trace_in_process({option, path, "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.err, "");
  EXPECT_EQ(
      csv.out,
      std::string(
          "task,name,instance,release,deadline,start,finish,response,executed,preemptions,outcome,lost_at\n") +
          run.csv);

  testing::captured_program json_run =
      testing::run_trace_in_process({option, path, "--format", "json"});
  ASSERT_EQ(json_run.status, 0) << json_run.err;
  nlohmann::json json = nlohmann::json::parse(json_run.out);
  EXPECT_EQ(json["timeline"], run.timeline);
  EXPECT_EQ(json["context_switches"], run.ctx_switches);
  // Under MUF each task says whether it was left out of the critical set.
  for (const auto& task : json["tasks"]) {
    if (run.policy == 'm') {
      EXPECT_EQ(task["rejected_from_critical_set"], task["letter"] == "b");
    } else {
      EXPECT_FALSE(task.contains("rejected_from_critical_set"));
    }
  }

  // The same counts as tickplan's own report of the run.
  testing::captured_program printed =
      testing::run_in_process({option, path}, "y\n");
  ASSERT_EQ(printed.status, 0) << printed.err;
  testing::printed_report report = testing::read_report(printed.out);
  EXPECT_EQ(testing::blanked(json["timeline"]), report.timeline);
  EXPECT_EQ(json["context_switches"], report.ctx_switches);
  std::size_t missed = 0, lost = 0, failure_events = 0, lost_events = 0;
  for (const auto& j : json["jobs"]) {
    missed += j["outcome"] == "missed";
    lost += !j["lost_at"].is_null();
  }
  std::vector<std::string> lines;
  for (const auto& e : json["events"]) {
    bool failure = e["kind"] == "failure";
    failure_events += failure;
    lost_events += !failure;
    std::string head = "At " + std::to_string(e["tick"].get<int>()) +
                       ": task " + e["task"].get<std::string>() + " (\"" +
                       (e["task"] == "a" ? "A" : "B") + "\"), instance " +
                       std::to_string(e["instance"].get<int>());
    lines.push_back(failure ? head + ", Deadline Failure"
                            : head + ", will lose its deadline at " +
                                  std::to_string(e["deadline"].get<int>()));
  }
  EXPECT_EQ(missed, report.failure_lines.size());
  EXPECT_EQ(failure_events, report.failure_lines.size());
  EXPECT_EQ(lost, report.lost_lines.size());
  EXPECT_EQ(lost_events, report.lost_lines.size());
  // Every event line as tickplan printed it, in its order.
  std::vector<std::string> printed_lines;
  for (std::size_t at = 0, end;
       (end = printed.out.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = printed.out.substr(at, end - at);
    if (line.rfind("At ", 0) == 0) printed_lines.push_back(line);
  }
  EXPECT_EQ(lines, printed_lines);
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Policies, TraceJobsTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) {
                           return std::string(info.param.title);
                         });

}  // namespace
}  // namespace tickplan
