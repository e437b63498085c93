// Makes and decides a sweep's sets on many threads, handing the rows on in
// one fixed order.
#ifndef TICKPLAN_SWEEP_RUNNER_H_
#define TICKPLAN_SWEEP_RUNNER_H_

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "sweep/plan.h"
#include "sweep/verdicts.h"

namespace tickplan {

/// One set of a sweep and its verdicts: one line of per-set.csv.
struct set_row {
  uint64_t point = 0;      ///< from 0
  double utilisation = 0;  ///< the point's target
  uint64_t index = 0;      ///< within the point, from 1
  uint64_t seed = 0;       ///< tickplan-gen --seed for this set alone
  int n = 0;
  uint64_t redrawn = 0;  ///< draws that missed the tolerance before it
  set_verdict verdict;
};

/// Takes the rows in order of their global index.
using row_sink = std::function<void(const set_row& row)>;

/// Takes the rows in order of their global index, each with the set it
/// was made from when the sweep keeps them (null otherwise), which it may
/// move from.
using made_sink = std::function<void(const set_row& row, task_set* set)>;

/// Hears how many sets are done; called on the calling thread only, while
/// other threads work, so it must not throw (to end the sweep, it sets the
/// control's `stop`).
using progress_sink = std::function<void(uint64_t done)>;

/// How a sweep runs: none of it changes what the rows are.
struct sweep_control {
  unsigned threads = 1;  ///< asked for, the calling thread included
  /// Threads that may be started besides the calling thread, as if the
  /// system refused the rest; unbounded when negative. For tests.
  int start_limit = -1;
  uint64_t start = 0;  ///< sets of the shard already done, skipped
  /// Set (from a signal handler, say) to stop after the sets under way.
  const std::atomic<bool>* stop = nullptr;
};

/// A fault on one of the sweep's threads, carried out of it.
struct sweep_fault {
  int status;           ///< the run_exit's status
  std::string message;  ///< what the failing thread's fail path wrote
};

/// The row of the set at `position` in the plan's shard, its utilisation
/// taken from `points` by its point number, decided; the set itself is
/// kept in `made_set` when that is not null. Throws a sweep_fault when the
/// set cannot be made.
set_row make_row(const sweep_plan& plan, const std::vector<double>& points,
                 set_decider decide, uint64_t position,
                 task_set* made_set = nullptr);

/// Makes and decides every set of the plan's shard from `control.start`
/// on, on up to `control.threads` threads, and gives each row to `sink` in
/// order of global index (point x sets + index - 1), so what `sink` sees
/// does not depend on the threads. A thread that cannot be started is done
/// without, with one line on `err`. A fault on any thread (a run_exit from
/// the fail path, say) stops the work and is thrown here as a sweep_fault,
/// its message kept for the caller to print once. Returns false when
/// `control.stop` ended the sweep early, every row before it given.
bool run_sweep(const sweep_plan& plan, set_decider decide,
               const sweep_control& control, std::FILE* err,
               const row_sink& sink, const progress_sink& progress = {});

/// run_sweep over the utilisations `points` (a row's is points[row.point])
/// rather than the plan's from, to and step, each row handed to `sink`
/// with its set when `keep_sets`. The sink runs on the calling thread
/// between blocks, when no other thread works; what it throws ends the
/// sweep and comes out here.
bool run_sweep_over(const sweep_plan& plan, const std::vector<double>& points,
                    bool keep_sets, set_decider decide,
                    const sweep_control& control, std::FILE* err,
                    const made_sink& sink, const progress_sink& progress = {});

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_RUNNER_H_
