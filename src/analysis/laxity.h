// Least Laxity First and Maximum Urgency First decided by a run of the
// core itself: a set released together at tick 0 that meets every
// deadline up to its hyperperiod is back in its state of tick 0 there, so
// it meets every deadline for ever.
#ifndef TICKPLAN_ANALYSIS_LAXITY_H_
#define TICKPLAN_ANALYSIS_LAXITY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "taskset/task_set.h"

namespace tickplan {

/// One "Deadline Failure" or "will lose its deadline" line of a run.
struct failing_job {
  char task;
  int16_t instance;
  int16_t deadline;       ///< the instance's deadline
  bool critical = false;  ///< MUF: the task is in the critical set
  /// MUF, a task outside the critical set: the critical tasks that held
  /// the processor from the instance's release to its deadline (within
  /// the run), with their ticks, in letter order.
  std::vector<std::pair<char, int>> held_by;
};

/// The first tick that has lines of one kind, and its lines in order.
struct run_failure {
  int16_t tick;
  std::vector<failing_job> jobs;
};

/// What settled a laxity policy's verdict.
enum class decided_by : int8_t {
  none,                    ///< nothing: the verdict is open
  hyperperiod,             ///< a run to the hyperperiod
  utilisation,             ///< the exact utilisation against 1
  critical_set,            ///< every task critical, utilisation at most 1
  failure_up_to_max_time,  ///< a failure within the file's own run
};

/// The verdict of LLF or MUF and the first failures of the run behind it.
struct laxity_analysis {
  std::optional<bool> schedulable;  ///< none when not decided
  decided_by how = decided_by::none;
  int16_t run_to = 0;                        ///< the last tick of that run
  std::optional<run_failure> first_failure;  ///< "Deadline Failure"
  std::optional<run_failure> first_lost;     ///< "will lose its deadline"
};

/// Whether a run to the hyperperiod is one that tickplan accepts: the
/// hyperperiod plus the longest period stays within the 16-bit ticks.
bool hyperperiod_runs(const task_set& set, std::optional<int64_t> hyperperiod);

/// LLF (letter 'l') or MUF ('m') for the set, whose exact utilisation
/// is at most 1 when `fits` is set; `critical_set` holds the letters of
/// MUF's critical set as tickplan -m takes it (empty under LLF).
laxity_analysis analyze_laxity(const task_set& set, char policy, bool fits,
                               std::optional<int64_t> hyperperiod,
                               const std::string& critical_set);

/// The text of `how` as the reports give it: "hyperperiod", "critical
/// set", ..., or "" for none.
const char* decided_by_text(decided_by how);

}  // namespace tickplan

#endif  // TICKPLAN_ANALYSIS_LAXITY_H_
