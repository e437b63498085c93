// The exact analysis of models against the engine's runs: on generated
// synchronous periodic sets with D <= T and no jitter, every verdict under
// rm, dm, fp and edf is the run's over the hyperperiod, and where the set
// passes, each task's worst response in the run is the analysed one under
// rm, dm and fp (the synchronous release is the critical instant); with
// jitter (released as late as it allows) or offsets, no run's response
// passes the analysed one.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>

#include "engine/engine.h"
#include "model/feasibility.h"
#include "modelanalysis/model_verdicts.h"

namespace tickplan {
namespace {

int64_t draw(std::mt19937_64& gen, int64_t lo, int64_t hi) {
  return lo + static_cast<int64_t>(gen() % static_cast<uint64_t>(hi - lo + 1));
}

// What the generated models hold besides C, T and D <= T.
struct kind {
  bool jitter = false;
  bool offsets = false;
};

// One to five tasks, utilisation near 1, priorities in file order, ties
// by file order or tickplan's rules.
model generated(std::mt19937_64& gen, kind k) {
  model m;
  m.name = "generated";
  int64_t n = draw(gen, 1, 5);
  m.ties = draw(gen, 0, 1) ? tie_rule::file_order : tie_rule::core;
  for (int64_t i = 0; i < n; ++i) {
    model_task t;
    t.name = "t" + std::to_string(i + 1);
    t.period = draw(gen, 2, 30);
    t.wcet = draw(gen, 1, std::max<int64_t>(1, 3 * t.period / (2 * n)));
    t.bcet = t.wcet;
    t.deadline = draw(gen, std::min(t.wcet, t.period), t.period);
    if (k.jitter && draw(gen, 0, 1)) t.jitter = draw(gen, 0, t.period / 3);
    if (k.offsets && draw(gen, 0, 1)) t.offset = draw(gen, 0, t.period);
    t.priority = static_cast<int32_t>(i + 1);
    m.tasks.push_back(t);
  }
  return m;
}

std::string describe(const model& m) {
  std::string text = m.ties == tie_rule::file_order ? "file-order:" : "core:";
  for (const model_task& t : m.tasks)
    text += " (C " + std::to_string(t.wcet) + ", T " +
            std::to_string(t.period) + ", D " + std::to_string(t.deadline) +
            ", J " + std::to_string(t.jitter) + ", O " +
            std::to_string(t.offset) + ")";
  return text;
}

// The engine's run of `m` under `policy` over `to` ticks.
engine_result run_for(model m, engine_policy policy, int64_t to) {
  m.horizon = to;
  m.horizon_given = true;
  engine_options o;
  o.policy = policy;
  o.jobs = false;
  o.events = false;
  o.slices = false;
  return run_model(m, o);
}

const policy_answer& answer_of(const model_analysis& a, const char* name) {
  for (const policy_answer& p : a.policies)
    if (p.policy == name) return p;
  throw std::logic_error(name);
}

// Whether the analysis orders the tasks strictly under `policy`: under dm
// with tickplan's tie rule, two tasks of one deadline and different
// periods can each hold the processor when the other's job arrives, and
// the analysis lets each delay the other, which the run need not show.
bool strict_order(const model& m, const char* policy) {
  if (m.ties == tie_rule::file_order || std::string(policy) != "dm")
    return true;
  for (const model_task& a : m.tasks)
    for (const model_task& b : m.tasks)
      if (a.deadline == b.deadline && a.period != b.period) return false;
  return true;
}

TEST(ModelAnalysisEngine, VerdictsAndResponsesAreTheRunsOnSynchronousSets) {
  std::mt19937_64 gen(31);
  int passing = 0;
  int failing = 0;
  for (int k = 0; k < 1200; ++k) {
    model m = generated(gen, {});
    feasibility f = feasibility_interval(m);
    if (!f.end || *f.end > 20000) continue;
    SCOPED_TRACE(describe(m));
    model_analysis a = analyze_model(m, false);
    for (const char* name : {"rm", "dm", "fp", "edf"}) {
      SCOPED_TRACE(name);
      const policy_answer& p = answer_of(a, name);
      engine_result run = run_for(m, *policy_of_name(name), *f.end);
      ASSERT_TRUE(p.schedulable.has_value());
      if (!strict_order(m, name)) {
        if (*p.schedulable) {
          ASSERT_EQ(run.misses, 0);
        }
        continue;
      }
      ASSERT_EQ(*p.schedulable, run.misses == 0);
      (*p.schedulable ? passing : failing) += 1;
      if (!p.fp || !*p.schedulable) continue;
      for (std::size_t i = 0; i < m.tasks.size(); ++i)
        ASSERT_EQ(p.fp->responses[i].value, run.figures[i].worst_response)
            << m.tasks[i].name;
    }
  }
  EXPECT_GT(passing, 600);
  EXPECT_GT(failing, 600);
}

TEST(ModelAnalysisEngine, RunsWithJitterOrOffsetsNeverPassTheAnalysis) {
  std::mt19937_64 gen(94);
  int compared = 0;
  for (int k = 0; k < 1200; ++k) {
    model m = generated(gen, {k % 2 == 0, k % 2 == 1});
    feasibility f = feasibility_interval(m);
    if (!f.end || *f.end > 20000) continue;
    SCOPED_TRACE(describe(m));
    model_analysis a = analyze_model(m, false);
    for (const char* name : {"rm", "dm", "fp"}) {
      SCOPED_TRACE(name);
      const policy_answer& p = answer_of(a, name);
      engine_result run = run_for(m, *policy_of_name(name), *f.end);
      for (std::size_t i = 0; i < m.tasks.size(); ++i) {
        const task_response& r = p.fp->responses[i];
        if (!r.meets) continue;
        ++compared;
        ASSERT_LE(run.figures[i].worst_response, *r.value) << m.tasks[i].name;
      }
      if (p.schedulable == true) {
        ASSERT_EQ(run.misses, 0);
      }
    }
  }
  EXPECT_GT(compared, 1500);
}

}  // namespace
}  // namespace tickplan
