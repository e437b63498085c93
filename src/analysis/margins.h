// How much the execution times of a set may grow before it stops being
// schedulable: per task, the others unchanged, and all together by one
// factor. Every answer comes from an exact test, none from a run.
#ifndef TICKPLAN_ANALYSIS_MARGINS_H_
#define TICKPLAN_ANALYSIS_MARGINS_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/fraction.h"
#include "taskset/task_set.h"

namespace tickplan {

/// How far one task's execution time may grow.
struct task_margin {
  /// The largest execution time with the set still schedulable, or none
  /// when the set already fails (or the task takes no part).
  std::optional<int> largest_exec_time;
  int margin = 0;  ///< the largest less the task's own; 0 when none
};

/// The largest factor by which every execution time may be multiplied
/// with the set still schedulable, and the whole ticks it allows.
struct scaling_factor {
  fraction factor;
  std::vector<int64_t> exec_times;  ///< floor(factor x C), file order
};

/// True when every task of the set, in rate-monotonic `order` (indices),
/// meets its first deadline by exact response-time analysis.
bool rm_schedulable(const task_set& set, const std::vector<std::size_t>& order);

/// Per task in file order: the margins under Rate Monotonic.
std::vector<task_margin> rm_margins(const task_set& set,
                                    const std::vector<std::size_t>& order);

/// Per task of `members` (letters), file order kept: the margins that keep
/// the members' exact utilisation at most 1; the others take no part.
/// Under EDF and LLF the members are every task.
std::vector<task_margin> utilisation_margins(const task_set& set,
                                             const std::string& members);

/// Rate Monotonic's critical scaling factor, by the exact test over the
/// scheduling points of each task.
scaling_factor rm_scaling_factor(const task_set& set,
                                 const std::vector<std::size_t>& order);

/// EDF's critical scaling factor: 1 over the utilisation.
scaling_factor edf_scaling_factor(const task_set& set,
                                  const fraction& utilisation);

}  // namespace tickplan

#endif  // TICKPLAN_ANALYSIS_MARGINS_H_
