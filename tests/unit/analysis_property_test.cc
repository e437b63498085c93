// The analysis against the simulation itself: over many generated sets,
// the first "Deadline Failure" tick (and, under RM, its tasks) that the
// analysis predicts is the one the run prints.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "analysis/analysis.h"
#include "analysis/response_time.h"
#include "driver/simulate.h"

namespace tickplan {
namespace {

// A number from lo to hi from the generator's raw output.
int draw(std::mt19937_64& gen, int lo, int hi) {
  return lo + static_cast<int>(gen() % static_cast<uint64_t>(hi - lo + 1));
}

// One to six tasks with periods up to `longest` and execution times that
// put the load around 1; short periods make ties frequent.
task_set generated_set(std::mt19937_64& gen, int longest, int last_tick) {
  task_set set;
  set.name = "generated";
  set.max_time = static_cast<int16_t>(draw(gen, 0, last_tick));
  int n = draw(gen, 1, 6);
  for (int i = 0; i < n; ++i) {
    task_entry t;
    t.name = std::string("t") + task_letter(static_cast<std::size_t>(i));
    t.critical = draw(gen, 0, 1) == 1;
    t.period = static_cast<int16_t>(draw(gen, 1, longest));
    int most = std::min<int>(t.period, 3 * t.period / (2 * n) + 1);
    t.exec_time = static_cast<int16_t>(draw(gen, 1, most));
    set.tasks.push_back(t);
  }
  return set;
}

// The failure lines of the first tick that has any, as a failure point.
std::optional<failure_point> first_failure(const run_result& run) {
  std::optional<failure_point> point;
  for (const run_event& e : run.events) {
    if (e.kind != event_kind::failure) continue;
    if (!point) point = failure_point{e.tick, ""};
    if (e.tick != point->tick) break;
    point->tasks += e.task;
  }
  return point;
}

std::string describe(const task_set& set) {
  std::string text = "MAXTIME " + std::to_string(set.max_time) + ":";
  for (const task_entry& t : set.tasks) {
    text += " (" + std::to_string(t.exec_time) + ", " +
            std::to_string(t.period) + (t.critical ? ", HIGH)" : ")");
  }
  return text;
}

TEST(AnalysisProperty, PredictionsMatchTheSimulation) {
  std::mt19937_64 gen(20261221);
  const sim_options quiet{false, false, false, stderr};
  int rm_failing = 0;
  int edf_failing = 0;
  int several_at_once = 0;
  int rm_only = 0;
  // Mostly short periods and runs; a few longer ones for recurrences of
  // many steps.
  for (int round = 0; round < 3400; ++round) {
    task_set set = round < 3000 ? generated_set(gen, 24, 150)
                                : generated_set(gen, 300, 3000);
    SCOPED_TRACE(describe(set));
    set_analysis a = analyze(set);

    std::optional<failure_point> rm = first_failure(simulate(set, 'r', quiet));
    ASSERT_EQ(rm.has_value(), a.rm.first_failure.has_value());
    if (rm) {
      ++rm_failing;
      if (rm->tasks.size() > 1) ++several_at_once;
      if (a.edf.schedulable) ++rm_only;
      ASSERT_EQ(rm->tick, a.rm.first_failure->tick);
      ASSERT_EQ(rm->tasks, a.rm.first_failure->tasks);
    }

    std::optional<failure_point> edf = first_failure(simulate(set, 'e', quiet));
    ASSERT_EQ(edf.has_value(), a.edf.first_failure.has_value());
    if (edf) {
      ++edf_failing;
      ASSERT_EQ(edf->tick, *a.edf.first_failure);
    }

    if (a.llf_schedulable) {
      run_result llf = simulate(set, 'l', quiet);
      ASSERT_EQ(llf.failures, 0);
      ASSERT_EQ(llf.lost, 0);
    }

    run_result muf = simulate(set, 'm', quiet);
    ASSERT_EQ(muf.critical_set, a.muf.critical_set);
    ASSERT_EQ(muf.rejected, a.muf.rejected);
  }
  // The generator must reach every kind of outcome often: failures and
  // none, several tasks at the first failing tick, and sets that fail
  // under RM only.
  EXPECT_GT(rm_failing, 500);
  EXPECT_LT(rm_failing, 2500);
  EXPECT_GT(edf_failing, 500);
  EXPECT_GT(several_at_once, 40);
  EXPECT_GT(rm_only, 60);
}

}  // namespace
}  // namespace tickplan

namespace tickplan {
namespace {

// The lines of `kind` at the first tick that has any, as (letter,
// instance) pairs after the tick.
std::string first_lines(const run_result& run, event_kind kind) {
  std::string text;
  int16_t tick = -1;
  for (const run_event& e : run.events) {
    if (e.kind != kind) continue;
    if (tick >= 0 && e.tick != tick) break;
    if (tick < 0) {
      tick = e.tick;
      text = std::to_string(tick) + ":";
    }
    text += " " + std::string(1, e.task) + std::to_string(e.instance);
  }
  return text;
}

std::string first_lines(const std::optional<run_failure>& first) {
  if (!first) return "";
  std::string text = std::to_string(first->tick) + ":";
  for (const failing_job& j : first->jobs)
    text += " " + std::string(1, j.task) + std::to_string(j.instance);
  return text;
}

// LLF and MUF decided by a run to the hyperperiod: the verdicts and first
// failures are the simulation's, and LLF's verdict is the utilisation's.
TEST(AnalysisProperty, LaxityVerdictsOverTheHyperperiod) {
  std::mt19937_64 gen(20261222);
  const sim_options quiet{false, false, true, stderr};
  int llf_failing = 0;
  int muf_failing = 0;
  int muf_failing_at_low_load = 0;
  int muf_all_critical = 0;
  int sets = 0;
  for (int round = 0; round < 4000; ++round) {
    task_set set = generated_set(gen, 30, 200);
    SCOPED_TRACE(describe(set));
    set_analysis a = analyze(set);
    if (!hyperperiod_runs(set, a.hyperperiod)) continue;
    ++sets;
    task_set whole = set;
    whole.max_time = static_cast<int16_t>(*a.hyperperiod);

    run_result llf = simulate(whole, 'l', quiet);
    ASSERT_EQ(a.llf.how, decided_by::hyperperiod);
    ASSERT_EQ(a.llf_schedulable, llf.failures == 0 && llf.lost == 0);
    ASSERT_EQ(a.llf_schedulable, a.utilisation <= fraction(1));
    ASSERT_EQ(first_lines(a.llf.first_failure),
              first_lines(llf, event_kind::failure));
    ASSERT_EQ(first_lines(a.llf.first_lost),
              first_lines(llf, event_kind::lost));
    if (!a.llf_schedulable) ++llf_failing;

    run_result muf = simulate(whole, 'm', quiet);
    ASSERT_EQ(a.muf.verdict.how, decided_by::hyperperiod);
    ASSERT_EQ(*a.muf.verdict.schedulable, muf.failures == 0 && muf.lost == 0);
    ASSERT_EQ(first_lines(a.muf.verdict.first_failure),
              first_lines(muf, event_kind::failure));
    ASSERT_EQ(first_lines(a.muf.verdict.first_lost),
              first_lines(muf, event_kind::lost));
    // With every task in the critical set MUF is least laxity over one
    // group: schedulable exactly when the utilisation is at most 1.
    if (a.muf.critical_set.size() == set.tasks.size()) {
      ++muf_all_critical;
      ASSERT_EQ(*a.muf.verdict.schedulable, a.utilisation <= fraction(1));
    }
    // A critical set whose exact utilisation is at most 1 is guaranteed:
    // only the other tasks fail or lose deadlines.
    if (a.muf.critical_fits) {
      for (const run_event& e : muf.events) {
        if (e.kind != event_kind::failure && e.kind != event_kind::lost)
          continue;
        ASSERT_EQ(a.muf.critical_set.find(e.task), std::string::npos)
            << "task " << e.task << " at " << e.tick;
      }
    }
    if (!*a.muf.verdict.schedulable) {
      ++muf_failing;
      if (a.utilisation <= fraction(1)) ++muf_failing_at_low_load;
    }
  }
  EXPECT_GT(sets, 3000);
  EXPECT_GT(llf_failing, 300);
  EXPECT_GT(muf_failing, 300);
  EXPECT_GT(muf_failing_at_low_load, 30);
  EXPECT_GT(muf_all_critical, 200);
}

}  // namespace
}  // namespace tickplan

namespace tickplan {
namespace {

// Rate Monotonic by the response-time solver: every task's least fixed
// point within its period, in the order of the letters given.
bool rm_fits(const task_set& set, const std::string& order) {
  std::vector<const task_entry*> higher;
  fraction before;
  for (char letter : order) {
    const task_entry& t = set.tasks[static_cast<std::size_t>(letter - 'a')];
    if (before >= fraction(1)) return false;
    response_time r = solve_response_time(t, higher);
    if (!r.value || *r.value > t.period) return false;
    higher.push_back(&t);
    before += fraction(t.exec_time, t.period);
  }
  return true;
}

// Rate Monotonic with every execution time multiplied by `factor`, by
// the recurrence in exact fractions.
bool rm_fits_scaled(const task_set& set, const std::string& order,
                    const mpq_class& factor) {
  std::vector<const task_entry*> higher;
  for (char letter : order) {
    const task_entry& t = set.tasks[static_cast<std::size_t>(letter - 'a')];
    mpq_class r = factor * t.exec_time;
    for (const task_entry* j : higher) r += factor * j->exec_time;
    for (;;) {
      mpq_class next = factor * t.exec_time;
      for (const task_entry* j : higher) {
        mpz_class releases;
        mpz_cdiv_q(releases.get_mpz_t(), r.get_num_mpz_t(),
                   mpz_class(r.get_den() * j->period).get_mpz_t());
        next += factor * j->exec_time * mpq_class(releases);
      }
      if (next > t.period) return false;
      if (next == r) break;
      r = next;
    }
    higher.push_back(&t);
  }
  return true;
}

fraction utilisation_of(const task_set& set, const std::string& members) {
  fraction u;
  for (char letter : members) {
    const task_entry& t = set.tasks[static_cast<std::size_t>(letter - 'a')];
    u += fraction(t.exec_time, t.period);
  }
  return u;
}

// Each margin is tight by the exact test: the largest execution time
// passes and one tick more fails; each scaling factor likewise, and the
// whole ticks it allows pass.
TEST(AnalysisProperty, MarginsAndScalingFactorsAreTight) {
  std::mt19937_64 gen(20261223);
  int rm_grown = 0;
  int edf_grown = 0;
  for (int round = 0; round < 2000; ++round) {
    task_set set = round < 1500 ? generated_set(gen, 40, 100)
                                : generated_set(gen, 3000, 100);
    SCOPED_TRACE(describe(set));
    set_analysis a = analyze(set);
    std::string every;
    for (std::size_t i = 0; i < set.tasks.size(); ++i) every += task_letter(i);
    ASSERT_EQ(rm_fits(set, a.rm.order), a.rm.schedulable);

    for (std::size_t i = 0; i < set.tasks.size(); ++i) {
      task_set grown = set;
      int16_t& exec = grown.tasks[i].exec_time;
      const task_margin& rm = a.rm.margins[i];
      ASSERT_EQ(rm.largest_exec_time.has_value(), a.rm.schedulable);
      if (rm.largest_exec_time) {
        exec = static_cast<int16_t>(*rm.largest_exec_time);
        ASSERT_TRUE(rm_fits(grown, a.rm.order));
        ASSERT_EQ(rm.margin, exec - set.tasks[i].exec_time);
        if (exec < grown.tasks[i].period) {
          ++exec;
          ASSERT_FALSE(rm_fits(grown, a.rm.order));
        }
        if (rm.margin > 0) ++rm_grown;
      }
      const task_margin& edf = a.edf.margins[i];
      ASSERT_EQ(edf.largest_exec_time.has_value(), a.edf.schedulable);
      if (edf.largest_exec_time) {
        exec = static_cast<int16_t>(*edf.largest_exec_time);
        ASSERT_LE(utilisation_of(grown, every), fraction(1));
        ++exec;
        ASSERT_GT(utilisation_of(grown, every), fraction(1));
        if (edf.margin > 0) ++edf_grown;
      }
      const task_margin& muf = a.muf.margins[i];
      bool member =
          a.muf.critical_set.find(task_letter(i)) != std::string::npos;
      ASSERT_EQ(muf.largest_exec_time.has_value(),
                member && a.muf.critical_fits);
      if (muf.largest_exec_time) {
        exec = static_cast<int16_t>(*muf.largest_exec_time);
        ASSERT_LE(utilisation_of(grown, a.muf.critical_set), fraction(1));
        ++exec;
        ASSERT_GT(utilisation_of(grown, a.muf.critical_set), fraction(1));
      }
    }

    const mpq_class& factor = a.rm.scaling.factor.value();
    ASSERT_TRUE(rm_fits_scaled(set, a.rm.order, factor));
    ASSERT_FALSE(
        rm_fits_scaled(set, a.rm.order, factor * mpq_class(1000001, 1000000)));
    ASSERT_EQ(a.edf.scaling.factor * a.utilisation, fraction(1));
    task_set scaled = set;
    bool whole = true;
    for (std::size_t i = 0; i < set.tasks.size(); ++i) {
      scaled.tasks[i].exec_time =
          static_cast<int16_t>(a.rm.scaling.exec_times[i]);
      whole = whole && scaled.tasks[i].exec_time >= 1;
    }
    if (whole) {
      ASSERT_TRUE(rm_fits(scaled, a.rm.order));
    }
    for (std::size_t i = 0; i < set.tasks.size(); ++i) {
      scaled.tasks[i].exec_time =
          static_cast<int16_t>(a.edf.scaling.exec_times[i]);
    }
    ASSERT_LE(utilisation_of(scaled, every), fraction(1));
  }
  EXPECT_GT(rm_grown, 1000);
  EXPECT_GT(edf_grown, 1000);
}

}  // namespace
}  // namespace tickplan
