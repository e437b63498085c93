#include "sweep/verdicts.h"

#include "analysis/analysis.h"
#include "driver/simulate.h"
#include "numtext/decimal.h"
#include "sweep/intervals.h"
#include "taskset/run_state.h"

namespace tickplan {

set_verdict decide_set(const task_set& set) {
  set_analysis analysis = analyze(set, analysis_depth::tests);
  set_verdict v;
  v.utilisation = to_string(analysis.utilisation);
  v.utilisation_decimal = decimal_text(analysis.utilisation.value(), 6);
  v.covers_hyperperiod = analysis.covers_hyperperiod;
  v.accepted[0] = analysis.rm.verdict == "is";
  v.accepted[1] = analysis.rm.hyperbolic;
  v.accepted[2] = analysis.rm.schedulable;
  v.accepted[3] = analysis.edf.schedulable;
  // Each run starts afresh, so a refusal's message goes where this
  // thread's messages go now.
  sim_options counts_only{
      .timeline = false, .jobs = false, .all_events = false, .err = run().err};
  run_reach reach = reach_of(set, analysis.covers_hyperperiod);
  // A fault decides; no fault decides only over the policy's interval.
  auto judge = [&](std::size_t test, bool faulted, char policy) {
    bool decided = faulted || decides(reach, decisive_run_of(policy));
    v.accepted[test] = !faulted && decided;
    v.undecided[test] = !decided;
  };
  std::size_t critical = FIRST_CRITICAL;
  for (std::size_t k = 0; k < POLICY_COUNT; ++k) {
    // A fault outside the critical set decides the simulation's test but
    // not the critical set's, so such a run goes on to the first fault
    // inside the set.
    bool has_critical = POLICIES[k].has_critical_set;
    counts_only.stop =
        has_critical ? sim_stop::critical_fault : sim_stop::first_fault;
    run_result result = simulate(set, POLICIES[k].letter, counts_only);
    char letter = POLICIES[k].letter;
    judge(FIRST_SIMULATION + k, result.failures != 0 || result.lost != 0,
          letter);
    if (has_critical) judge(critical++, result.critical_faults != 0, letter);
  }
  return v;
}

}  // namespace tickplan
