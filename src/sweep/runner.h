// Makes and decides a sweep's sets on many threads, handing the rows on in
// one fixed order.
#ifndef TICKPLAN_SWEEP_RUNNER_H_
#define TICKPLAN_SWEEP_RUNNER_H_

#include <cstdint>
#include <cstdio>
#include <functional>

#include "sweep/plan.h"
#include "sweep/verdicts.h"

namespace tickplan {

/// One set of a sweep and its verdicts: one line of per-set.csv.
struct set_row {
  uint64_t point = 0;        ///< from 0
  double utilisation = 0;    ///< the point's target
  uint64_t index = 0;        ///< within the point, from 1
  uint64_t seed = 0;         ///< tickplan-gen --seed for this set alone
  int n = 0;
  uint64_t redrawn = 0;      ///< draws that missed the tolerance before it
  set_verdict verdict;
};

/// Takes the rows in order of their global index.
using row_sink = std::function<void(const set_row& row)>;

/// Hears how many sets are done; called on the calling thread only.
using progress_sink = std::function<void(uint64_t done)>;

/// Makes and decides every set of the plan's shard on `threads` threads
/// and gives each row to `sink` in order of global index (point x sets +
/// index - 1), so what `sink` sees does not depend on `threads`. A fault
/// on any thread (a run_exit from the fail path, say) stops the work and
/// is thrown again here; the fail path writes its message on `err`.
void run_sweep(const sweep_plan& plan, set_decider decide, unsigned threads,
               std::FILE* err, const row_sink& sink, const progress_sink& progress = {});

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_RUNNER_H_
