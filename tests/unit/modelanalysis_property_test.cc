// The exact analysis of models against slower truths on generated sets:
// QPA against the walk over every deadline, Audsley's assignment against
// every order, and both tests against a tick-by-tick schedule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "modelanalysis/demand.h"
#include "modelanalysis/fp_analysis.h"
#include "modelanalysis/sensitivity.h"

namespace tickplan {
namespace {

// A whole number from lo to hi from the generator's raw output.
int64_t draw(std::mt19937_64& gen, int64_t lo, int64_t hi) {
  return lo + static_cast<int64_t>(gen() % static_cast<uint64_t>(hi - lo + 1));
}

// A number in [0, 1) from the top 53 bits of the raw output.
double unit(std::mt19937_64& gen) {
  return static_cast<double>(gen() >> 11) * 0x1p-53;
}

// What the generated sets hold besides C, T and D.
struct shape {
  int most_tasks = 5;
  int64_t longest = 30;
  bool jitter = false;
  bool blocking = false;
  bool past_period = false;  ///< deadlines up to twice the period
};

// One to `most_tasks` tasks whose utilisation comes near 1, priorities in
// file order.
std::vector<rt_task> generated(std::mt19937_64& gen, const shape& s) {
  std::vector<rt_task> tasks;
  int64_t n = draw(gen, 1, s.most_tasks);
  for (int64_t i = 0; i < n; ++i) {
    rt_task t;
    t.name = "t" + std::to_string(i + 1);
    t.period = draw(gen, 2, s.longest);
    t.wcet = draw(gen, 1, std::max<int64_t>(1, 3 * t.period / (2 * n)));
    int64_t top = s.past_period ? 2 * t.period : t.period;
    t.deadline = draw(gen, std::min(t.wcet, top), top);
    if (s.jitter && draw(gen, 0, 2) == 0) t.jitter = draw(gen, 0, t.period / 3);
    if (s.blocking && draw(gen, 0, 2) == 0) t.blocking = draw(gen, 0, 3);
    t.priority = i + 1;
    tasks.push_back(t);
  }
  return tasks;
}

std::string describe(const std::vector<rt_task>& tasks) {
  std::string text;
  for (const rt_task& t : tasks) {
    text += " (C " + std::to_string(t.wcet) + ", T " +
            std::to_string(t.period) + ", D " + std::to_string(t.deadline) +
            ", J " + std::to_string(t.jitter) + ", B " +
            std::to_string(t.blocking) + ")";
  }
  return text;
}

// QPA and the walk over every deadline agree on the verdict and on the
// first failure, preemptive or not, with jitter and blocking.
TEST(ModelAnalysisProperty, QuickDemandEqualsThePlainWalk) {
  std::mt19937_64 gen(7);
  shape s;
  s.jitter = true;
  s.blocking = true;
  s.past_period = true;
  s.longest = 60;
  int failing = 0;
  for (int k = 0; k < 3000; ++k) {
    std::vector<rt_task> tasks = generated(gen, s);
    demand_options o;
    o.non_preemptive = k % 2 == 1;
    demand_analysis quick = edf_demand(tasks, o);
    demand_analysis plain = edf_demand_plain(tasks, o);
    SCOPED_TRACE(describe(tasks) + (o.non_preemptive ? " not preemptive" : ""));
    ASSERT_EQ(quick.schedulable, plain.schedulable);
    ASSERT_EQ(quick.failure.has_value(), plain.failure.has_value());
    if (quick.failure) {
      ++failing;
      ASSERT_EQ(quick.failure->t, plain.failure->t);
      ASSERT_TRUE(quick.failure->first);
    }
  }
  EXPECT_GT(failing, 300);
}

// UUniFast: n utilisations summing to `total`.
std::vector<double> uunifast(std::mt19937_64& gen, int n, double total) {
  std::vector<double> u;
  double left = total;
  for (int i = 1; i < n; ++i) {
    double next = left * std::pow(unit(gen), 1.0 / (n - i));
    u.push_back(left - next);
    left = next;
  }
  u.push_back(left);
  return u;
}

// Zhang and Burns's report: where the plain test walks hundreds of
// thousands of deadlines, QPA checks a handful. Sixteen tasks at
// utilisation 0.9995 (UUniFast), periods log-uniform from 100 to 10^7,
// deadlines from 80% to all of the time between C and T past C.
TEST(ModelAnalysisProperty, QuickDemandChecksFewPoints) {
  std::mt19937_64 gen(11);
  std::vector<rt_task> tasks;
  std::vector<double> u = uunifast(gen, 16, 0.9995);
  for (int i = 0; i < 16; ++i) {
    rt_task t;
    t.name = "t" + std::to_string(i + 1);
    t.period = static_cast<int64_t>(
        std::exp(std::log(100.0) + unit(gen) * std::log(1e5)));
    t.wcet = std::max<int64_t>(
        1, static_cast<int64_t>(u[i] * static_cast<double>(t.period)));
    t.deadline =
        t.wcet + static_cast<int64_t>(static_cast<double>(t.period - t.wcet) *
                                      (0.8 + 0.2 * unit(gen)));
    tasks.push_back(t);
  }
  demand_analysis plain = edf_demand_plain(tasks, {});
  demand_analysis quick = edf_demand(tasks, {});
  SCOPED_TRACE(describe(tasks));
  EXPECT_EQ(plain.schedulable, true);
  EXPECT_EQ(quick.schedulable, true);
  EXPECT_GT(plain.points_checked, 100000);
  EXPECT_LE(quick.points_checked, 1000);
  EXPECT_LT(quick.points_checked * 100, plain.points_checked);
}

// Every order of the tasks, for the brute force.
bool some_order_meets(const std::vector<rt_task>& tasks, bool non_preemptive) {
  std::vector<std::size_t> order(tasks.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  fp_options o;
  o.non_preemptive = non_preemptive;
  o.verdict_only = true;
  do {
    std::vector<rt_task> ranked = tasks;
    for (std::size_t p = 0; p < order.size(); ++p)
      ranked[order[p]].priority = static_cast<int64_t>(p + 1);
    if (analyze_fp(ranked, fp_policy::fp, o).schedulable == true) return true;
  } while (std::next_permutation(order.begin(), order.end()));
  return false;
}

// Audsley's assignment finds an order whenever one exists, and the order
// it finds passes.
TEST(ModelAnalysisProperty, OptimalAssignmentFindsAnOrderWheneverOneExists) {
  std::mt19937_64 gen(1993);
  shape s;
  s.most_tasks = 7;
  s.jitter = true;
  s.blocking = true;
  s.past_period = true;
  int found = 0;
  int refused = 0;
  for (int k = 0; k < 400; ++k) {
    std::vector<rt_task> tasks = generated(gen, s);
    bool np = k % 3 == 2;
    fp_options o;
    o.non_preemptive = np;
    fp_set_analysis opa = analyze_fp(tasks, fp_policy::opa, o);
    SCOPED_TRACE(describe(tasks) + (np ? " not preemptive" : ""));
    bool exists = some_order_meets(tasks, np);
    ASSERT_EQ(opa.schedulable == true, exists);
    (exists ? found : refused) += 1;
    if (exists) {
      ASSERT_EQ(opa.order.size(), tasks.size());
    } else if (opa.decided_by != "utilisation") {
      ASSERT_FALSE(opa.unplaced.empty());
    }
  }
  EXPECT_GT(found, 50);
  EXPECT_GT(refused, 50);
}

// A job of the tick-by-tick schedule.
struct sim_job {
  std::size_t task;
  int64_t release;
  int64_t deadline;
  int64_t left;
};

// The least common multiple of the periods.
int64_t hyperperiod_of(const std::vector<rt_task>& tasks) {
  int64_t h = 1;
  for (const rt_task& t : tasks) h = std::lcm(h, t.period);
  return h;
}

// The synchronous schedule, preemptive, one tick at a time, of the jobs
// released in [0, H): by priority (file order) or by deadline. Per task
// the worst response time, and whether a job finished after its deadline.
struct sim_result {
  std::vector<int64_t> worst;
  bool missed = false;
};

sim_result simulate(const std::vector<rt_task>& tasks, bool edf,
                    bool non_preemptive = false) {
  int64_t h = hyperperiod_of(tasks);
  std::vector<sim_job> pending;
  sim_result r;
  r.worst.assign(tasks.size(), 0);
  bool running = false;  // not preemptive: pending[0] has started
  for (int64_t now = 0; now < 8 * h; ++now) {
    if (now < h) {
      for (std::size_t i = 0; i < tasks.size(); ++i)
        if (now % tasks[i].period == 0)
          pending.push_back({i, now, now + tasks[i].deadline, tasks[i].wcet});
    }
    if (pending.empty()) {
      if (now >= h) break;
      continue;
    }
    auto best = std::min_element(pending.begin(), pending.end(),
                                 [&](const sim_job& a, const sim_job& b) {
                                   if (edf && a.deadline != b.deadline)
                                     return a.deadline < b.deadline;
                                   if (a.task != b.task) return a.task < b.task;
                                   return a.release < b.release;
                                 });
    if (running) best = pending.begin();
    std::iter_swap(best, pending.begin());
    best = pending.begin();
    running = non_preemptive;
    if (--best->left == 0) {
      running = false;
      int64_t response = now + 1 - best->release;
      r.worst[best->task] = std::max(r.worst[best->task], response);
      r.missed = r.missed || now + 1 > best->deadline;
      pending.erase(best);
    }
  }
  r.missed = r.missed || !pending.empty();
  return r;
}

// Synchronous sets without jitter: under fixed priorities each analysed
// response time that meets its deadline is the worst of the schedule (the
// synchronous release is the critical instant), and the verdicts agree
// with the schedule over the hyperperiod; under EDF with D <= T the demand
// test's verdict is the schedule's.
TEST(ModelAnalysisProperty, AnalysisEqualsTheSchedule) {
  std::mt19937_64 gen(1990);
  for (int k = 0; k < 1500; ++k) {
    shape s;
    s.past_period = k % 2 == 1;
    s.longest = 24;
    std::vector<rt_task> tasks = generated(gen, s);
    if (hyperperiod_of(tasks) > 5000) continue;
    SCOPED_TRACE(describe(tasks));
    fp_set_analysis fp = analyze_fp(tasks, fp_policy::fp, {});
    sim_result by_priority = simulate(tasks, false);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      if (fp.responses[i].meets) {
        ASSERT_EQ(fp.responses[i].value, by_priority.worst[i]) << tasks[i].name;
      }
    }
    // Above utilisation 1 the schedule of the first hyperperiod's jobs
    // says nothing of the later ones.
    if (fp.decided_by == "utilisation") continue;
    ASSERT_TRUE(fp.schedulable.has_value());
    ASSERT_EQ(*fp.schedulable, !by_priority.missed);
    if (!s.past_period) {
      demand_analysis edf = edf_demand(tasks, {});
      ASSERT_TRUE(edf.schedulable.has_value());
      ASSERT_EQ(*edf.schedulable, !simulate(tasks, true).missed);
    }
  }
}

// Not preemptive, the synchronous release is not the worst case, but no
// job of it responds later than the analysis says, and a set that the
// analysis accepts misses nothing.
TEST(ModelAnalysisProperty, NonPreemptiveBoundsTheSchedule) {
  std::mt19937_64 gen(2007);
  fp_options np;
  np.non_preemptive = true;
  demand_options edf_np;
  edf_np.non_preemptive = true;
  int accepted = 0;
  for (int k = 0; k < 1500; ++k) {
    shape s;
    s.past_period = k % 2 == 1;
    s.longest = 24;
    std::vector<rt_task> tasks = generated(gen, s);
    if (hyperperiod_of(tasks) > 5000) continue;
    SCOPED_TRACE(describe(tasks));
    fp_set_analysis fp = analyze_fp(tasks, fp_policy::fp, np);
    sim_result by_priority = simulate(tasks, false, true);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      if (fp.responses[i].status == response_status::bounded) {
        ASSERT_LE(by_priority.worst[i], *fp.responses[i].value)
            << tasks[i].name;
      }
    }
    if (fp.schedulable == true) {
      ++accepted;
      ASSERT_FALSE(by_priority.missed);
    }
    if (!s.past_period && edf_demand(tasks, edf_np).schedulable == true) {
      ASSERT_FALSE(simulate(tasks, true, true).missed);
    }
  }
  EXPECT_GT(accepted, 100);
}

}  // namespace
}  // namespace tickplan

namespace tickplan {
namespace {

// The set with every WCET times p / q, blocking and jitter held: every
// time times q, the WCETs times p, so that the test stays in whole ticks.
std::vector<rt_task> scaled(std::vector<rt_task> tasks, const mpz_class& p,
                            const mpz_class& q) {
  for (rt_task& t : tasks) {
    int64_t qq = q.get_si();
    t.wcet *= p.get_si();
    t.period *= qq;
    t.deadline *= qq;
    t.jitter *= qq;
    t.blocking *= qq;
  }
  return tasks;
}

// Each margin is the largest value that passes: one more fails; the
// scaling factor passes and a hair above it fails; the breakdown
// utilisation is U times it.
TEST(ModelAnalysisProperty, SensitivityIsTheEdgeOfTheTest) {
  std::mt19937_64 gen(1989);
  const exact_test tests[] = {
      {false, fp_policy::rm, false, equal_keys::interfere},
      {false, fp_policy::dm, false, equal_keys::file_order},
      {false, fp_policy::opa, false, equal_keys::file_order},
      {false, fp_policy::dm, true, equal_keys::file_order},
      {true, fp_policy::rm, false, equal_keys::interfere},
      {true, fp_policy::rm, true, equal_keys::interfere},
  };
  int scaled_checked = 0;
  for (int k = 0; k < 600; ++k) {
    shape s;
    s.jitter = k % 3 == 0;
    s.blocking = k % 4 == 0;
    s.past_period = k % 5 == 0;
    s.longest = 20;
    s.most_tasks = 4;
    std::vector<rt_task> tasks = generated(gen, s);
    const exact_test& test = tests[k % 6];
    if (!passes(tasks, test)) continue;
    SCOPED_TRACE(describe(tasks) + " test " + std::to_string(k % 6));
    sensitivity m = sensitivity_of(tasks, test);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      std::vector<rt_task> more = tasks;
      more[i].wcet = m.largest_wcet[i];
      ASSERT_TRUE(passes(more, test));
      more[i].wcet += 1;
      ASSERT_FALSE(passes(more, test));
      if (!test.edf) {
        more = tasks;
        more[i].jitter = m.largest_jitter[i];
        ASSERT_TRUE(passes(more, test));
        more[i].jitter += 1;
        ASSERT_FALSE(passes(more, test));
      }
    }
    if (test.non_preemptive) {
      ASSERT_FALSE(m.scaling.has_value());
      continue;
    }
    ASSERT_TRUE(m.scaling.has_value()) << m.scaling_note;
    const mpq_class& f = m.scaling->value();
    ASSERT_GE(f, 1);
    if (f.get_den() > 1000 || f.get_num() > 100000) continue;
    ++scaled_checked;
    // A bound not reached is said so; every other factor passes.
    ASSERT_EQ(passes(scaled(tasks, f.get_num(), f.get_den()), test),
              m.scaling_note.empty());
    // A hair above: (p * 1000 + 1) / (q * 1000).
    ASSERT_FALSE(passes(
        scaled(tasks, f.get_num() * 1000 + 1, f.get_den() * 1000), test));
  }
  EXPECT_GT(scaled_checked, 100);
}

}  // namespace
}  // namespace tickplan
