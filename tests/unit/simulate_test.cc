#include "driver/simulate.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../support/harness.h"
#include "../support/report_check.h"
#include "policies/load.h"
#include "policies/policy_table.h"
#include "taskset/fail.h"
#include "taskset/loader.h"

namespace tickplan {
namespace {

const char* const kExamples[] = {"example.tp", "overload.tp", "harmonic.tp",
                                 "muf_question.tp"};

std::string example_path(const char* name) {
  return std::string(TICKPLAN_EXAMPLES) + "/" + name;
}

// The same example under the same policy, once printed and once as data:
// every failure line is a missed job, every lost line a lost job, in the
// same order; the timeline's letters are the holders, and the switches
// are as many; the verdict is the one printed.
TEST(SimulateTest, AgreesWithThePrintedReportOnTheExamples) {
  for (const char* example : kExamples) {
    for (char letter : std::string("relm")) {
      SCOPED_TRACE(std::string(example) + " -" + letter);
      testing::captured_program printed = testing::run_in_process(
          {std::string("-") + letter, example_path(example)}, "y\ny\ny\n");
      ASSERT_EQ(printed.status, 0) << printed.err;
      testing::printed_report report = testing::read_report(printed.out);

      task_set set = read_task_set(example_path(example).c_str());
      run_result result = simulate(set, letter);
      EXPECT_EQ(testing::blanked(result.timeline), report.timeline);
      EXPECT_EQ(result.ctx_switches, report.ctx_switches);
      std::string verdict_line = std::string(verdict_opening(result.verdict)) +
                                 " schedulable under " +
                                 find_policy(letter)->short_name + "\n";
      EXPECT_NE(printed.out.find(verdict_line), std::string::npos)
          << verdict_line;

      std::vector<std::string> failures, lost;
      for (const run_event& e : result.events) {
        const std::string& name =
            set.tasks[static_cast<std::size_t>(e.task - 'a')].name;
        if (e.kind == event_kind::failure)
          failures.push_back(testing::event_line(e, name));
        if (e.kind == event_kind::lost)
          lost.push_back(testing::event_line(e, name));
      }
      EXPECT_EQ(failures, report.failure_lines);
      EXPECT_EQ(lost, report.lost_lines);

      int missed = 0, lost_jobs = 0;
      for (const job& j : result.jobs) {
        missed += j.outcome == job_outcome::missed;
        lost_jobs += j.lost_at >= 0;
      }
      EXPECT_EQ(missed, static_cast<int>(report.failure_lines.size()));
      EXPECT_EQ(lost_jobs, static_cast<int>(report.lost_lines.size()));
      EXPECT_EQ(result.failures, missed);
      EXPECT_EQ(result.lost, lost_jobs);
    }
  }
}

task_set make_set(int16_t max_time, std::vector<task_entry> tasks) {
  return {"hand worked", max_time, std::move(tasks)};
}

// Worked by hand under EDF, a (period 4, 2 ticks) and b (period 6, 3
// ticks) over ticks 0 to 11: a runs 0-1; b runs 2-4, its deadline 6 ahead
// of a's second (8); a runs 5-6; b's second job (deadline 12) runs 7-9,
// keeping the processor at 8 against a's third job of the same deadline;
// a runs 10-11 and so has run its whole time at 12, past the last tick.
TEST(SimulateTest, JobsOfAHandWorkedEdfRun) {
  run_result r =
      simulate(make_set(11, {{"A", false, 4, 2}, {"B", false, 6, 3}}), 'e');
  EXPECT_EQ(r.timeline, "aabbbaabbbaa");
  ASSERT_EQ(r.jobs.size(), 5u);
  struct expected_job {
    char task;
    int16_t instance, release, deadline, start, finish, executed, preemptions;
    job_outcome outcome;
  };
  const expected_job expected[] = {
      {'a', 1, 0, 4, 0, 2, 2, 0, job_outcome::met},
      {'b', 1, 0, 6, 2, 5, 3, 0, job_outcome::met},
      {'a', 2, 4, 8, 5, 7, 2, 0, job_outcome::met},
      {'b', 2, 6, 12, 7, 10, 3, 0, job_outcome::met},
      {'a', 3, 8, 12, 10, 12, 2, 0, job_outcome::met},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const job& j = r.jobs[i];
    const expected_job& e = expected[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(j.task, e.task);
    EXPECT_EQ(j.instance, e.instance);
    EXPECT_EQ(j.release, e.release);
    EXPECT_EQ(j.deadline, e.deadline);
    EXPECT_EQ(j.start, e.start);
    EXPECT_EQ(j.finish, e.finish);
    EXPECT_EQ(j.executed, e.executed);
    EXPECT_EQ(j.preemptions, e.preemptions);
    EXPECT_EQ(j.outcome, e.outcome);
    EXPECT_EQ(j.lost_at, -1);
  }
  EXPECT_EQ(r.ctx_switches, 5);

  // Under RM, a (period 4, 1 tick) takes the processor from b (period 6,
  // 4 ticks) at 4, one tick before b is done.
  run_result rm =
      simulate(make_set(5, {{"A", false, 4, 1}, {"B", false, 6, 4}}), 'r');
  EXPECT_EQ(rm.timeline, "abbbab");
  ASSERT_EQ(rm.jobs.size(), 3u);
  EXPECT_EQ(rm.jobs[1].preemptions, 1);
  EXPECT_EQ(rm.jobs[1].finish, 6);
  EXPECT_EQ(rm.jobs[1].executed, 4);
}

// A job still running when the run ends is pending; one whose deadline
// passed unfinished is missed; under LLF a waiting job that can no longer
// make it is lost, and missed later at its deadline.
TEST(SimulateTest, MissedLostAndPendingJobs) {
  // a runs 0, 2 and 4; b gets only tick 1 before its deadline 3, and tick
  // 3 for its second job, which is unfinished when the run ends at 4.
  run_result rm =
      simulate(make_set(4, {{"A", false, 2, 1}, {"B", false, 3, 2}}), 'r');
  EXPECT_EQ(rm.timeline, "ababa");
  ASSERT_EQ(rm.jobs.size(), 5u);
  EXPECT_EQ(rm.jobs[1].outcome, job_outcome::missed);
  EXPECT_EQ(rm.jobs[1].executed, 1);
  EXPECT_EQ(rm.jobs[3].task, 'b');
  EXPECT_EQ(rm.jobs[3].outcome, job_outcome::pending);
  EXPECT_EQ(rm.jobs[3].finish, -1);
  EXPECT_EQ(rm.jobs[4].finish, 5);
  EXPECT_EQ(rm.failures, 1);

  run_result llf =
      simulate(make_set(3, {{"A", false, 2, 2}, {"B", false, 2, 2}}), 'l');
  bool any_lost = false;
  for (const job& j : llf.jobs) any_lost = any_lost || j.lost_at >= 0;
  EXPECT_TRUE(any_lost);
  EXPECT_GT(llf.lost, 0);
  int pending = 0;
  for (const job& j : llf.jobs) pending += j.outcome == job_outcome::pending;
  EXPECT_GT(pending, 0);
}

TEST(SimulateTest, MufGoesOnAsAfterYesAndNamesTheTasksThatDidNotFit) {
  task_set set = read_task_set(example_path("muf_question.tp").c_str());
  run_result r = simulate(set, 'm');
  EXPECT_EQ(r.critical_set, "ab");
  EXPECT_EQ(r.rejected, "c");
  EXPECT_EQ(r.timeline.size(), static_cast<std::size_t>(set.max_time) + 1);
}

// A sweep's runs, which count faults only, take a lean kind of the tick
// loop; they must count what the full loop shows. And no run may depend on
// what its thread ran before: the release wheel keeps the pending releases
// of the thread's last run, stopped ones too, until the next run clears
// them, so each set is run after each other set stopped at its first
// fault, and compared with a run on a fresh thread.
TEST(SimulateTest, CountsOnlyRunsAgreeWithFullOnesWhateverRanBefore) {
  std::vector<task_set> sets;
  for (const char* example : kExamples)
    sets.push_back(read_task_set(example_path(example).c_str()));
  // A long period fills a far bucket, which a short-period run never
  // reaches but the next long one would.
  sets.push_back(make_set(
      3000,
      {{"A", false, 2000, 1500}, {"B", true, 10, 6}, {"C", false, 7, 1}}));
  sets.push_back(make_set(
      1000, {{"A", false, 3, 1}, {"B", true, 5, 1}, {"C", false, 1000, 300}}));
  sim_options counts_only{
      .timeline = false, .jobs = false, .all_events = false};
  sim_options stopped = counts_only;
  stopped.stop = sim_stop::first_fault;
  for (const policy_row& policy : POLICIES) {
    for (const task_set& set : sets) {
      SCOPED_TRACE(std::string(1, policy.letter) + " " + set.name);
      run_result full = simulate(set, policy.letter);
      run_result fresh;
      std::thread([&] {
        fresh = simulate(set, policy.letter, counts_only);
      }).join();
      EXPECT_EQ(fresh.failures, full.failures);
      EXPECT_EQ(fresh.lost, full.lost);
      EXPECT_EQ(fresh.critical_faults, full.critical_faults);
      EXPECT_EQ(fresh.ctx_switches, full.ctx_switches);
      for (const task_set& before : sets) {
        simulate(before, policy.letter, stopped);
        run_result after = simulate(set, policy.letter, counts_only);
        EXPECT_EQ(after.failures, fresh.failures) << "after " << before.name;
        EXPECT_EQ(after.lost, fresh.lost) << "after " << before.name;
        EXPECT_EQ(after.ctx_switches, fresh.ctx_switches)
            << "after " << before.name;
      }
    }
  }
}

TEST(SimulateTest, ARefusedSetEndsThroughTheFailPath) {
  testing::capture text;
  std::FILE* err = testing::open_capture(text);
  sim_options options;
  options.err = err;
  EXPECT_THROW(simulate(make_set(100, {{"A", false, 10, 11}}), 'e', options),
               run_exit);
  EXPECT_THROW(simulate(make_set(100, {}), 'e', options), run_exit);
  EXPECT_THROW(simulate(make_set(-1, {{"A", false, 10, 1}}), 'e', options),
               run_exit);
  std::fclose(err);
  EXPECT_EQ(
      text.text,
      "Ill input task (number 1) in configuration file\n\n"
      "At least one valid task must be specified!\nPlease, check out your configuration file\n"
      "Sorry: MAXTIME -1 out of range (0 to 32766)\n");
}

}  // namespace
}  // namespace tickplan
