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
  sim_options counts_only{.timeline = false, .jobs = false, .all_events = false, .err = run.err, .stop = sim_stop::first_fault};
  const char letters[] = {'r', 'e', 'l'};
  for (std::size_t k = 0; k < 3; ++k) {
    run_result result = simulate(set, letters[k], counts_only);
    v.accepted[FIRST_SIMULATION + k] = result.failures == 0 && result.lost == 0;
  }
  // A fault of a task outside the critical set decides sim-muf but not
  // muf-critical, so the MUF run goes on to the first critical fault.
  counts_only.stop = sim_stop::critical_fault;
  run_result muf = simulate(set, 'm', counts_only);
  v.accepted[FIRST_SIMULATION + 3] = muf.failures == 0 && muf.lost == 0;
  v.accepted[FIRST_SIMULATION + 4] = muf.critical_faults == 0;
  return v;
}

}  // namespace tickplan
