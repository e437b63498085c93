#include "sweep/verdicts.h"

#include "analysis/analysis.h"
#include "driver/simulate.h"
#include "gen/decimal.h"
#include "taskset/run_state.h"

namespace tickplan {

set_verdict decide_set(const task_set& set) {
  set_analysis analysis = analyze(set);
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
  const sim_options counts_only{.timeline = false, .jobs = false, .all_events = false, .err = run.err};
  for (std::size_t k = 0; k < POLICY_COUNT; ++k) {
    run_result result = simulate(set, POLICIES[k].letter, counts_only);
    v.accepted[ANALYSIS_TESTS.size() + k] =
        result.failures == 0 && result.lost == 0;
  }
  return v;
}

}  // namespace tickplan
