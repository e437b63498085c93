#include "modelanalysis/model_verdicts.h"

#include <algorithm>

#include "engine/engine.h"
#include "modelanalysis/from_model.h"
#include "modelanalysis/utilisation.h"

namespace tickplan {

namespace {

bool has_offsets(const std::vector<rt_task>& tasks) {
  return std::any_of(tasks.begin(), tasks.end(),
                     [](const rt_task& t) { return t.offset > 0; });
}

// Whether a run over the feasibility interval proves the verdict: the
// model runs at its worst-case execution times, periodic, without
// jitter, over at most PROOF_RUN_LIMIT ticks.
bool run_proves(const feasibility& f) {
  return !f.sample && f.end && *f.end <= PROOF_RUN_LIMIT;
}

// The engine's run of `m` under `policy` over the feasibility interval,
// keeping nothing but its figures.
proof_run run_over_interval(const model& m, engine_policy policy, bool np,
                            const feasibility& f) {
  model copy = m;
  copy.horizon = *f.end;
  copy.horizon_given = true;
  engine_options o;
  o.policy = policy;
  o.non_preemptive = np;
  o.jobs = false;
  o.events = false;
  o.slices = false;
  engine_result r = run_model(copy, o);
  proof_run run;
  run.to = *f.end;
  run.misses = r.misses;
  run.doomed = r.doomed;
  if (r.first_miss_tick >= 0) {
    run.first_miss_tick = r.first_miss_tick;
    run.first_miss_task = static_cast<std::size_t>(r.first_miss_task);
  }
  return run;
}

// The verdict of a run: no deadline missed and no job dropped as doomed.
void settle_by_run(policy_answer& answer, proof_run run) {
  answer.schedulable = run.misses == 0 && run.doomed == 0;
  answer.decided_by = "feasibility run";
  answer.sufficient = false;
  answer.run = run;
}

// With offsets, what the synchronous test's answer stands for: a pass is
// a proof (the synchronous release is the worst case of any offsets); a
// failure is decided by a run where one proves, else left open.
void weigh_offsets(const model& m, const model_analysis& a,
                   std::optional<engine_policy> policy, policy_answer& answer) {
  if (answer.schedulable == true) {
    answer.sufficient = true;
    answer.note =
        "with offsets the synchronous release is the worst case, so the synchronous test is a sufficient one, and this set passes it";
    return;
  }
  if (answer.decided_by == "utilisation") return;
  if (policy && run_proves(a.interval)) {
    settle_by_run(answer,
                  run_over_interval(m, *policy, a.non_preemptive, a.interval));
    answer.note =
        "with offsets the synchronous test fails; the run over the feasibility interval decides";
    return;
  }
  answer.schedulable.reset();
  answer.decided_by = "sufficient only";
  answer.note =
      "with offsets the synchronous test is a sufficient one and fails; no run over the feasibility interval can prove the answer (jitter, sporadic arrivals, execution times below the worst, or an interval past 10^9 ticks)";
}

// The margins where the exact test passed (not with offsets: there the
// test is only sufficient).
void add_margins(const model_analysis& a, const exact_test& test,
                 policy_answer& answer) {
  if (answer.schedulable != true || answer.sufficient || answer.run) return;
  if (a.tasks.size() > SENSITIVITY_MAX_TASKS) {
    answer.note = "margins not computed for more than 256 tasks";
    return;
  }
  answer.margins = sensitivity_of(a.tasks, test);
}

policy_answer fixed_priority(const model& m, const model_analysis& a,
                             fp_policy policy) {
  policy_answer answer;
  answer.policy = fp_policy_name(policy);
  answer.non_preemptive = a.non_preemptive;
  fp_options o;
  o.non_preemptive = a.non_preemptive;
  o.ties = ties_of(m);
  answer.fp = analyze_fp(a.tasks, policy, o);
  answer.schedulable = answer.fp->schedulable;
  answer.decided_by = answer.fp->decided_by;
  if (has_offsets(a.tasks)) {
    std::optional<engine_policy> run_policy;
    if (policy != fp_policy::opa) run_policy = policy_of_name(answer.policy);
    weigh_offsets(m, a, run_policy, answer);
  }
  add_margins(a, exact_test{false, policy, a.non_preemptive, o.ties}, answer);
  return answer;
}

policy_answer earliest_deadline(const model& m, const model_analysis& a) {
  policy_answer answer;
  answer.policy = "edf";
  answer.non_preemptive = a.non_preemptive;
  demand_options o;
  o.non_preemptive = a.non_preemptive;
  answer.edf = edf_demand(a.tasks, o);
  answer.schedulable = answer.edf->schedulable;
  answer.decided_by = answer.edf->decided_by;
  if (has_offsets(a.tasks)) weigh_offsets(m, a, engine_policy::edf, answer);
  add_margins(
      a,
      exact_test{true, fp_policy::rm, a.non_preemptive, equal_keys::interfere},
      answer);
  return answer;
}

// LLF and MUF have no exact test of their own: a run over the feasibility
// interval decides where it proves; else a utilisation above 1 fails the
// set, and nothing else is known.
policy_answer by_run(const model& m, const model_analysis& a,
                     engine_policy policy) {
  policy_answer answer;
  answer.policy = name_of(policy);
  if (run_proves(a.interval)) {
    settle_by_run(answer, run_over_interval(m, policy, false, a.interval));
  } else if (a.utilisation > fraction(1)) {
    answer.schedulable = false;
    answer.decided_by = "utilisation";
  } else {
    answer.note =
        "no exact test, and no run over the feasibility interval can prove the answer (jitter, sporadic arrivals, execution times below the worst, or an interval past 10^9 ticks)";
  }
  return answer;
}

}  // namespace

model_analysis analyze_model(const model& m, bool non_preemptive) {
  model_analysis a;
  a.tasks = analysis_tasks(m);
  a.utilisation = as_fraction(sum_utilisation(a.tasks));
  a.interval = feasibility_interval(m);
  a.non_preemptive = non_preemptive || !m.preemptive;
  a.policies.push_back(fixed_priority(m, a, fp_policy::rm));
  a.policies.push_back(fixed_priority(m, a, fp_policy::dm));
  if (has_priorities(m))
    a.policies.push_back(fixed_priority(m, a, fp_policy::fp));
  a.policies.push_back(fixed_priority(m, a, fp_policy::opa));
  a.policies.push_back(earliest_deadline(m, a));
  if (!a.non_preemptive) {
    a.policies.push_back(by_run(m, a, engine_policy::llf));
    a.policies.push_back(by_run(m, a, engine_policy::muf));
  }
  return a;
}

}  // namespace tickplan
