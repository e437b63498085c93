// The exact analysis of models on the vectors the literature works by hand:
// response times with jitter and blocking, the busy period of deadlines
// past the period, non-preemptive push-through, and the demand test.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "modelanalysis/demand.h"
#include "modelanalysis/fp_analysis.h"
#include "modelanalysis/utilisation.h"

namespace tickplan {
namespace {

// C, T, D, B, J of one task.
struct row {
  int64_t c, t, d, b, j;
};

// Tasks from rows, named t1, t2, ..., with priorities in row order.
std::vector<rt_task> tasks_of(const std::vector<row>& rows) {
  std::vector<rt_task> tasks;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rt_task t;
    t.name = "t" + std::to_string(i + 1);
    t.wcet = rows[i].c;
    t.period = rows[i].t;
    t.deadline = rows[i].d;
    t.blocking = rows[i].b;
    t.jitter = rows[i].j;
    t.priority = static_cast<int64_t>(i + 1);
    tasks.push_back(t);
  }
  return tasks;
}

std::vector<std::optional<int64_t>> values(const fp_set_analysis& a) {
  std::vector<std::optional<int64_t>> v;
  for (const task_response& r : a.responses) v.push_back(r.value);
  return v;
}

// Audsley, Burns, Richardson, Tindell and Wellings (1993), the 18-task
// set with blocking and jitter, in priority order: the w of each task,
// the reported response time being w + J.
TEST(ModelAnalysis, AudsleyEighteenTasksWithBlockingAndJitter) {
  const std::vector<row> rows = {
      {51, 1000, 1000, 0, 0},          {3000, 2000000, 5000, 300, 0},
      {2000, 25000, 25000, 600, 0},    {5000, 25000, 25000, 900, 0},
      {1000, 40000, 40000, 1350, 0},   {3000, 50000, 50000, 1350, 0},
      {5000, 50000, 50000, 750, 0},    {8000, 59000, 59000, 750, 0},
      {9000, 80000, 80000, 1350, 0},   {2000, 80000, 80000, 450, 0},
      {5000, 100000, 100000, 1050, 0}, {1000, 200000, 200000, 450, 1000},
      {3000, 200000, 200000, 450, 0},  {1000, 200000, 200000, 450, 0},
      {1000, 200000, 200000, 1350, 0}, {3000, 1000000, 1000000, 0, 0},
      {1000, 1000000, 1000000, 0, 0},  {1000, 1000000, 1000000, 0, 0}};
  const std::vector<int64_t> w = {
      51,    3504,  5906,  11512,  13064,  16217,  20821,  36637,  47798,
      48949, 99150, 99550, 140641, 141692, 143694, 145446, 146497, 147548};
  std::vector<rt_task> tasks = tasks_of(rows);
  fp_set_analysis a = analyze_fp(tasks, fp_policy::fp, {});
  ASSERT_EQ(a.responses.size(), w.size());
  for (std::size_t i = 0; i < w.size(); ++i) {
    SCOPED_TRACE(tasks[i].name);
    EXPECT_EQ(a.responses[i].value, w[i] + rows[i].j);
    EXPECT_EQ(a.responses[i].iterations.back(), w[i]);
    EXPECT_TRUE(a.responses[i].meets);
  }
  EXPECT_EQ(a.schedulable, true);
  EXPECT_EQ(a.decided_by, "response times");
}

// The small sets of the textbooks, under rm, with and without blocking.
TEST(ModelAnalysis, ClassicSmallSets) {
  struct classic {
    std::vector<row> rows;
    std::vector<std::optional<int64_t>> expected;
  };
  const std::vector<classic> cases = {
      {{{1, 4, 4, 0, 0}, {1, 5, 5, 0, 0}, {3, 9, 9, 0, 0}, {3, 18, 18, 0, 0}},
       {1, 2, 7, 18}},
      {{{1, 2, 2, 0, 0}, {5, 20, 20, 0, 0}, {1, 20, 20, 0, 0}}, {1, 10, 12}},
      {{{1, 2, 2, 1, 0}, {5, 20, 20, 5, 0}, {1, 20, 20, 0, 0}}, {2, 20, 12}},
  };
  for (const classic& c : cases) {
    fp_set_analysis a = analyze_fp(tasks_of(c.rows), fp_policy::rm, {});
    EXPECT_EQ(values(a), c.expected);
    EXPECT_EQ(a.schedulable, true);
  }
}

// Deadlines past the period: the busy period's later jobs respond later
// than the first (Lehoczky's example, C = 26, 62 over T = 70, 100: the
// second task's worst job is its fifth).
TEST(ModelAnalysis, BusyPeriodOfDeadlinesPastThePeriod) {
  std::vector<rt_task> tasks =
      tasks_of({{26, 70, 70, 0, 0}, {62, 100, 200, 0, 0}});
  fp_set_analysis a = analyze_fp(tasks, fp_policy::fp, {});
  const task_response& r = a.responses[1];
  // Jobs q = 0..6 finish at w(q) = 114, 202, 316, 404, 518, 606, 694:
  // responses 114, 102, 116, 104, 118, 106, 94; the busy period ends at
  // 694 <= 700.
  EXPECT_EQ(r.value, 118);
  EXPECT_EQ(r.worst_job, 4);
  EXPECT_EQ(r.jobs, 7);
  EXPECT_EQ(r.iterations.back(), 518);
  EXPECT_EQ(a.schedulable, true);
  // With the deadline at the period the first job decides, and misses.
  tasks[1].deadline = 100;
  fp_set_analysis at_period = analyze_fp(tasks, fp_policy::fp, {});
  EXPECT_EQ(at_period.responses[1].value, 114);
  EXPECT_EQ(at_period.schedulable, false);
}

// Non-preemptive fixed priorities: the second job of the lowest task is
// pushed through by the first (Davis, Burns, Bril and Lukkien): it meets
// a deadline of 6 with its first job and misses it with its second.
TEST(ModelAnalysis, NonPreemptivePushThrough) {
  std::vector<rt_task> tasks =
      tasks_of({{2, 5, 5, 0, 0}, {2, 7, 7, 0, 0}, {2, 7, 6, 0, 0}});
  fp_options np;
  np.non_preemptive = true;
  fp_set_analysis a = analyze_fp(tasks, fp_policy::fp, np);
  EXPECT_EQ(a.blocking, (std::vector<int64_t>{1, 1, 0}));
  const task_response& low = a.responses[2];
  EXPECT_EQ(low.jobs, 2);
  EXPECT_EQ(low.worst_job, 1);
  EXPECT_EQ(low.value, 7);
  EXPECT_TRUE(low.misses);
  EXPECT_EQ(a.schedulable, false);
  // The highest task waits for a lower job that started a tick before.
  EXPECT_EQ(a.responses[0].value, 3);
}

// What the recurrence says of levels that never idle, and the utilisation
// above 1 answered at once.
TEST(ModelAnalysis, UnboundedAndOverloaded) {
  struct overload_case {
    const char* what;
    std::vector<row> rows;
    fp_options options;
    std::optional<bool> schedulable;
    const char* decided_by;
    response_status last;
  };
  fp_options quick;
  quick.verdict_only = true;
  const std::vector<overload_case> cases = {
      {"higher tasks use it all",
       {{1, 2, 2, 0, 0}, {1, 2, 2, 0, 0}, {1, 9, 9, 0, 0}},
       {},
       false,
       "utilisation",
       response_status::unbounded},
      {"at once",
       {{1, 2, 2, 0, 0}, {1, 2, 2, 0, 0}, {1, 9, 9, 0, 0}},
       quick,
       false,
       "utilisation",
       response_status::bounded},
      {"exactly full, blocking on top",
       {{1, 2, 4, 0, 0}, {1, 2, 8, 1, 0}},
       {},
       std::nullopt,
       "",
       response_status::unbounded},
      {"exactly full, no blocking",
       {{1, 2, 4, 0, 0}, {1, 2, 8, 0, 0}},
       {},
       true,
       "response times",
       response_status::bounded},
  };
  for (const overload_case& c : cases) {
    SCOPED_TRACE(c.what);
    fp_set_analysis a = analyze_fp(tasks_of(c.rows), fp_policy::fp, c.options);
    EXPECT_EQ(a.schedulable, c.schedulable);
    EXPECT_EQ(a.decided_by, c.decided_by);
    if (!a.responses.empty()) {
      EXPECT_EQ(a.responses.back().status, c.last);
      if (c.last == response_status::unbounded) {
        EXPECT_FALSE(a.responses.back().reason.empty());
      }
    }
  }
}

// Huge times take the 128-bit path and still give exact answers.
TEST(ModelAnalysis, TimesNearTheLimit) {
  const int64_t big = int64_t{1} << 61;
  std::vector<rt_task> tasks =
      tasks_of({{big / 4, big / 2, big / 2, 0, 0}, {big / 4, big, big, 0, 0}});
  fp_set_analysis a = analyze_fp(tasks, fp_policy::rm, {});
  EXPECT_EQ(values(a), (std::vector<std::optional<int64_t>>{big / 4, big / 2}));
  EXPECT_EQ(a.schedulable, true);
}

// Audsley's assignment where deadline-monotonic order fails: a task with
// jitter must go above a shorter deadline.
TEST(ModelAnalysis, OptimalOrderBeatsDeadlineMonotonic) {
  // t1: D - J is short though D is long; dm puts t2 first.
  std::vector<rt_task> tasks = tasks_of({{2, 10, 9, 0, 6}, {3, 10, 8, 0, 0}});
  fp_set_analysis dm = analyze_fp(tasks, fp_policy::dm, {});
  EXPECT_EQ(dm.schedulable, false);
  fp_set_analysis opa = analyze_fp(tasks, fp_policy::opa, {});
  EXPECT_EQ(opa.schedulable, true);
  EXPECT_EQ(opa.order, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(values(opa), (std::vector<std::optional<int64_t>>{8, 7}));
}

demand_analysis demand_of(const std::vector<row>& rows, bool np = false) {
  demand_options o;
  o.non_preemptive = np;
  return edf_demand(tasks_of(rows), o);
}

// The demand test by hand: constrained deadlines, jitter, blocking,
// non-preemptive blocking, the overload at once.
TEST(ModelAnalysis, DemandByHand) {
  struct demand_case {
    const char* what;
    std::vector<row> rows;
    bool np;
    std::optional<bool> schedulable;
    std::optional<int64_t> first_failure;
    const char* decided_by;
  };
  const std::vector<demand_case> cases = {
      {"implicit, full",
       {{1, 2, 2, 0, 0}, {2, 4, 4, 0, 0}},
       false,
       true,
       std::nullopt,
       "processor demand"},
      // dbf(3) = 2 + 2 = 4 > 3.
      {"constrained",
       {{2, 5, 3, 0, 0}, {2, 10, 3, 0, 0}},
       false,
       false,
       3,
       "processor demand"},
      // D - J = 2: dbf(2) = 3 > 2 though U is low.
      {"jitter", {{3, 10, 5, 0, 3}}, false, false, 2, "processor demand"},
      // dbf(4) + B = 2 + 3 > 4.
      {"blocking",
       {{2, 10, 4, 3, 0}, {1, 10, 10, 0, 0}},
       false,
       false,
       4,
       "processor demand"},
      // Not preemptive: at t = 2 the job of D = 20 that started a tick
      // before adds 9 - 1.
      {"non-preemptive",
       {{2, 10, 2, 0, 0}, {9, 20, 20, 0, 0}},
       true,
       false,
       2,
       "processor demand"},
      {"preemptive twin",
       {{2, 10, 2, 0, 0}, {9, 20, 20, 0, 0}},
       false,
       true,
       std::nullopt,
       "processor demand"},
      {"overload",
       {{3, 4, 4, 0, 0}, {2, 4, 4, 0, 0}},
       false,
       false,
       std::nullopt,
       "utilisation"},
      {"jitter past the deadline",
       {{1, 10, 5, 0, 5}},
       false,
       false,
       0,
       "processor demand"},
  };
  for (const demand_case& c : cases) {
    SCOPED_TRACE(c.what);
    demand_analysis a = demand_of(c.rows, c.np);
    EXPECT_EQ(a.schedulable, c.schedulable);
    EXPECT_EQ(a.decided_by, c.decided_by);
    std::optional<int64_t> at;
    if (a.failure) at = a.failure->t;
    EXPECT_EQ(at, c.first_failure);
    if (a.failure) {
      EXPECT_TRUE(a.failure->first);
    }
  }
}

// The failure names the jobs due by then.
TEST(ModelAnalysis, DemandFailureNamesTheJobsDue) {
  demand_analysis a =
      demand_of({{2, 5, 3, 0, 0}, {2, 10, 3, 0, 0}, {1, 10, 9, 0, 0}});
  ASSERT_TRUE(a.failure);
  EXPECT_EQ(a.failure->t, 3);
  EXPECT_EQ(static_cast<int64_t>(a.failure->demand), 4);
  using due = std::vector<std::pair<std::size_t, int64_t>>;
  EXPECT_EQ(a.failure->due, (due{{0, 1}, {1, 1}}));
}

}  // namespace
}  // namespace tickplan

namespace tickplan {
namespace {

// The utilisation against 1, exact also within a hair of 1, where the
// long double sum cannot tell.
TEST(ModelAnalysis, UtilisationAgainstOneIsExact) {
  const int64_t big = (int64_t{1} << 61) + 1;
  struct against_one {
    std::vector<row> rows;
    std::strong_ordering expected;
  };
  const std::vector<against_one> cases = {
      {{{1, 3, 3, 0, 0}, {1, 3, 3, 0, 0}, {1, 3, 3, 0, 0}},
       std::strong_ordering::equal},
      {{{1, 2, 2, 0, 0}, {big / 2 + 1, big, big, 0, 0}},
       std::strong_ordering::greater},
      {{{1, 2, 2, 0, 0}, {big / 2, big, big, 0, 0}},
       std::strong_ordering::less},
      {{{1, 4, 4, 0, 0}}, std::strong_ordering::less},
      {{{5, 4, 4, 0, 0}}, std::strong_ordering::greater},
  };
  for (const against_one& c : cases) {
    std::vector<rt_task> tasks = tasks_of(c.rows);
    EXPECT_EQ(compare_to_one(tasks), c.expected);
    EXPECT_EQ(compare_to_one(sum_utilisation(tasks)), c.expected);
  }
}

}  // namespace
}  // namespace tickplan
