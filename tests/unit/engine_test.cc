// Hand-worked schedules of the engine, one per feature of the model: each
// expectation is worked out on paper in the comment above it.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <string>

#include "model/reader.h"

namespace tickplan {
namespace {

model read(const std::string& text) {
  return parse_model(text, "m.toml", model_format::toml);
}

engine_result run(const model& m, engine_policy p,
                  bool non_preemptive = false) {
  engine_options options;
  options.policy = p;
  options.non_preemptive = non_preemptive;
  return run_model(m, options);
}

// The jobs of one task, in order.
std::vector<engine_job> jobs_of(const engine_result& r, int32_t task) {
  std::vector<engine_job> out;
  for (const engine_job& j : r.jobs) {
    if (j.task == task) out.push_back(j);
  }
  return out;
}

// Deadline monotonic, a (T 4, C 2, D 4) before b (T 10, C 3, D 5): a runs
// 0-2, b 2-4, a again 4-6, so b has a tick left at its deadline 5, long
// before its next release at 10; it runs on at 6 and ends late at 7.
TEST(Engine, ConstrainedDeadlineMissedBeforeTheNextRelease) {
  model m = read(R"(horizon = 9
[[task]]
name = "a"
period = 4
wcet = 2
[[task]]
name = "b"
period = 10
deadline = 5
wcet = 3
)");
  engine_result r = run(m, engine_policy::dm);
  EXPECT_EQ(r.first_miss_tick, 5);
  EXPECT_EQ(r.first_miss_task, 1);
  engine_job b = jobs_of(r, 1).at(0);
  EXPECT_EQ(b.missed_at, 5);
  EXPECT_EQ(b.finish, 7);
  EXPECT_EQ(b.end, job_end::late);
  EXPECT_EQ(b.response(), 7);
  EXPECT_EQ(b.lateness(), 2);
  EXPECT_EQ(b.preemptions, 1);
  // Rate monotonic orders them the same here (4 before 10).
  EXPECT_EQ(run(m, engine_policy::rm).first_miss_tick, 5);
}

// Rate monotonic, a (T 4, C 2) and b (T 6, C 3), utilisation 1.
// Synchronous: a 0-2, b 2-4, a 4-6, and b has a tick left at its
// deadline 6. With b arriving at 1: a 0-2, b 2-4, a 4-6, b 6-7 ends at its
// deadline 7; b#2 (7, deadline 13): b 7-8, a 8-10, b 10-12; b#3 (13, 19):
// a 12-14, b 14-16, a 16-18, b 18-19; b#4 (19, 25): a 20-22, b 19-20 and
// 22-24; b#5 (25, 31): a 24-26, b 26-28, a 28-30, b 30-31 ends at 31; the
// pattern of b 1 tick after a's release repeats from 13 with period 12, so
// no deadline is ever missed, where the synchronous set misses at 6.
TEST(Engine, AnOffsetMovesTheFirstMiss) {
  const char* set = R"(horizon = 60
[[task]]
name = "a"
period = 4
wcet = 2
[[task]]
name = "b"
period = 6
wcet = 3
)";
  EXPECT_EQ(run(read(set), engine_policy::rm).first_miss_tick, 6);
  engine_result shifted =
      run(read(std::string(set) + "offset = 1\n"), engine_policy::rm);
  EXPECT_EQ(shifted.first_miss_tick, -1);
  EXPECT_EQ(jobs_of(shifted, 1).at(0).finish, 7);
  EXPECT_EQ(jobs_of(shifted, 1).at(1).finish, 12);
  // With b arriving at 2: b#1 (deadline 8) runs 2-4 and 6-7; b#2 (8, 14)
  // waits for a 8-10, runs 10-12, waits for a 12-14, and has a tick left at
  // its deadline 14.
  engine_result later =
      run(read(std::string(set) + "offset = 2\n"), engine_policy::rm);
  EXPECT_EQ(later.first_miss_tick, 14);
}

// Fixed priorities, a (priority 1, T 10, C 2, J 3) over b (priority 2, T
// 10, C 4): a arrives at 0 and is released at 3 (release "worst"); b runs
// 0-3, a 3-5, b 5-6. a's response from its arrival is J + C = 5; b's is
// C + a's C = 6.
TEST(Engine, WorstCaseJitterCountsInTheResponseTime) {
  model m = read(R"(horizon = 9
[[task]]
name = "a"
period = 10
wcet = 2
jitter = 3
priority = 1
[[task]]
name = "b"
period = 10
wcet = 4
priority = 2
)");
  engine_result r = run(m, engine_policy::fp);
  engine_job a = jobs_of(r, 0).at(0);
  EXPECT_EQ(a.arrival, 0);
  EXPECT_EQ(a.release, 3);
  EXPECT_EQ(a.start, 3);
  EXPECT_EQ(a.response(), 5);
  EXPECT_EQ(jobs_of(r, 1).at(0).response(), 6);
  EXPECT_EQ(r.figures[0].worst_response, 5);
}

// Rate monotonic, a (T 2, C 1) over b (T 5, C 3): a 0-1, b 1-2, a 2-3,
// b 3-4, a 4-5, and b#1 has a tick left at its deadline 5.
TEST(Engine, OnMissTheThreeWays) {
  const char* set = R"(horizon = 10
[[task]]
name = "a"
period = 2
wcet = 1
[[task]]
name = "b"
period = 5
wcet = 3
)";
  // continue: b#1 runs 5-6 and ends late at 6; b#2 (5, deadline 10) then
  // runs 7-8 and 9-10 and has a tick left at 10.
  engine_result on = run(read(std::string("on_miss = \"continue\"\n") + set),
                         engine_policy::rm);
  std::vector<engine_job> b = jobs_of(on, 1);
  EXPECT_EQ(b.at(0).end, job_end::late);
  EXPECT_EQ(b.at(0).finish, 6);
  EXPECT_EQ(b.at(1).missed_at, 10);
  EXPECT_EQ(on.misses, 2);
  // abort: b#1 is dropped at 5; b#2 runs 5-6, 7-8, 9-10 and meets 10.
  engine_result abort =
      run(read(std::string("on_miss = \"abort\"\n") + set), engine_policy::rm);
  b = jobs_of(abort, 1);
  EXPECT_EQ(b.at(0).end, job_end::aborted);
  EXPECT_EQ(b.at(0).executed, 2);
  EXPECT_EQ(b.at(1).finish, 10);
  EXPECT_EQ(b.at(1).end, job_end::met);
  EXPECT_EQ(abort.misses, 1);
  // skip: b#1 is dropped at 5 and the arrival at 5 is skipped: only a runs
  // until b#3 arrives at 10, so 5, 7 and 9 are idle.
  engine_result skip =
      run(read(std::string("on_miss = \"skip\"\n") + set), engine_policy::rm);
  b = jobs_of(skip, 1);
  EXPECT_EQ(b.at(0).end, job_end::aborted);
  EXPECT_EQ(b.at(1).end, job_end::skipped);
  EXPECT_EQ(b.at(1).arrival, 5);
  EXPECT_EQ(b.at(2).arrival, 10);
  int64_t idle = 0;
  for (const engine_slice& s : skip.slices) {
    if (s.task < 0 && s.start >= 5 && s.end <= 10) idle += s.end - s.start;
  }
  EXPECT_EQ(idle, 3);
}

// Fixed priorities, a (priority 1, T 10, C 2, arriving at 1) over b
// (priority 2, T 10, C 4). Preemptive: a runs 1-3, response 2. Non-
// preemptive: b, started at 0, runs to 4, and a waits: 4-6, response 5.
TEST(Engine, NonPreemptiveBlocksTheHigherPriority) {
  model m = read(R"(horizon = 9
[[task]]
name = "a"
period = 10
offset = 1
wcet = 2
priority = 1
[[task]]
name = "b"
period = 10
wcet = 4
priority = 2
)");
  EXPECT_EQ(jobs_of(run(m, engine_policy::fp), 0).at(0).response(), 2);
  engine_result np = run(m, engine_policy::fp, true);
  EXPECT_EQ(jobs_of(np, 0).at(0).start, 4);
  EXPECT_EQ(jobs_of(np, 0).at(0).response(), 5);
  EXPECT_EQ(jobs_of(np, 1).at(0).preemptions, 0);
  // The model's own key says the same.
  m.preemptive = false;
  EXPECT_EQ(jobs_of(run(m, engine_policy::fp), 0).at(0).response(), 5);
  // Non-preemptive EDF: b (deadline 10) started at 0 holds against a.
  EXPECT_EQ(jobs_of(run(m, engine_policy::edf), 0).at(0).start, 4);
}

// A sporadic task with drawn execution times: the same seed makes the same
// run, every gap lies in [T, T (1 + slack)] and every execution time in
// [bcet, wcet]; another seed makes another run.
TEST(Engine, SporadicRunIsRemadeFromItsSeed) {
  auto text = [](int seed) {
    return "horizon = 100000\nseed = " + std::to_string(seed) + R"(
[[task]]
name = "s"
period = 100
wcet = 30
bcet = 10
execution = "uniform"
arrival = "sporadic"
slack = 0.5
jitter = 7
release = "random"
[[task]]
name = "p"
period = 70
wcet = 20
)";
  };
  engine_result first = run(read(text(1)), engine_policy::edf);
  engine_result again = run(read(text(1)), engine_policy::edf);
  engine_result other = run(read(text(2)), engine_policy::edf);
  ASSERT_EQ(first.jobs.size(), again.jobs.size());
  bool differs = first.jobs.size() != other.jobs.size();
  for (std::size_t i = 0; i < first.jobs.size(); ++i) {
    EXPECT_EQ(first.jobs[i].arrival, again.jobs[i].arrival);
    EXPECT_EQ(first.jobs[i].release, again.jobs[i].release);
    EXPECT_EQ(first.jobs[i].demand, again.jobs[i].demand);
    EXPECT_EQ(first.jobs[i].finish, again.jobs[i].finish);
    if (i < other.jobs.size() && first.jobs[i].arrival != other.jobs[i].arrival)
      differs = true;
  }
  EXPECT_TRUE(differs);
  std::vector<engine_job> s = jobs_of(first, 0);
  ASSERT_GT(s.size(), 600u);
  int64_t shortest = INT64_MAX, longest = 0, least = INT64_MAX, most = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    least = std::min(least, s[i].demand);
    most = std::max(most, s[i].demand);
    EXPECT_GE(s[i].release - s[i].arrival, 0);
    EXPECT_LE(s[i].release - s[i].arrival, 7);
    if (i == 0) continue;
    int64_t gap = s[i].arrival - s[i - 1].arrival;
    shortest = std::min(shortest, gap);
    longest = std::max(longest, gap);
  }
  EXPECT_EQ(shortest, 100);
  EXPECT_EQ(longest, 150);
  EXPECT_EQ(least, 10);
  EXPECT_EQ(most, 30);
}

// A horizon of 10^12 ticks costs as many steps as the jobs: two tasks of
// period 10^11 make 20 jobs.
TEST(Engine, LongHorizonsCostTheirJobsOnly) {
  model m = read(R"(horizon = 1000000000000
[[task]]
name = "a"
period = 100000000000
wcet = 30000000000
[[task]]
name = "b"
period = 100000000000
deadline = 90000000000
wcet = 60000000000
)");
  engine_result r = run(m, engine_policy::edf);
  EXPECT_EQ(r.jobs.size(), 22u);  // releases at 0, 10^11, ..., 10^12
  EXPECT_EQ(r.misses, 0);
  EXPECT_EQ(jobs_of(r, 1).at(0).finish, 60000000000);
  EXPECT_EQ(jobs_of(r, 0).at(0).finish, 90000000000);
}

// Kept jobs or not, the figures are the same.
TEST(Engine, FiguresDoNotNeedTheJobsKept) {
  model m = read(R"(horizon = 5000
on_miss = "continue"
[[task]]
name = "a"
period = 7
wcet = 3
[[task]]
name = "b"
period = 11
deadline = 15
wcet = 7
)");
  engine_options all;
  all.policy = engine_policy::edf;
  engine_options lean = all;
  lean.jobs = lean.events = lean.slices = false;
  engine_result a = run_model(m, all);
  engine_result b = run_model(m, lean);
  EXPECT_TRUE(b.jobs.empty());
  EXPECT_TRUE(b.slices.empty());
  ASSERT_EQ(a.figures.size(), b.figures.size());
  for (std::size_t i = 0; i < a.figures.size(); ++i) {
    EXPECT_EQ(a.figures[i].jobs, b.figures[i].jobs);
    EXPECT_EQ(a.figures[i].misses, b.figures[i].misses);
    EXPECT_EQ(a.figures[i].worst_response, b.figures[i].worst_response);
    EXPECT_EQ(a.figures[i].response_sum, b.figures[i].response_sum);
    EXPECT_EQ(a.figures[i].preemptions, b.figures[i].preemptions);
  }
  EXPECT_GT(a.misses, 0);
  EXPECT_EQ(a.misses, b.misses);
  EXPECT_EQ(a.ctx_switches, b.ctx_switches);
}

}  // namespace
}  // namespace tickplan
