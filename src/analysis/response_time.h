// The exact response-time recurrence of fixed-priority scheduling, for tasks
// that are all released at tick 0 with deadlines equal to their periods.
#ifndef TICKPLAN_ANALYSIS_RESPONSE_TIME_H_
#define TICKPLAN_ANALYSIS_RESPONSE_TIME_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "taskset/task_set.h"

namespace tickplan {

/// Most steps the recurrence may take. Every step that is not the last
/// grows the value by at least one tick, so a search stopped here has gone
/// past every period a task can have.
inline constexpr int RESPONSE_STEP_LIMIT = 100000;

/// What the recurrence found for one task.
struct response_time {
  std::optional<int64_t> value;     ///< the least fixed point, when found
  std::vector<int64_t> iterations;  ///< successive values, fixed point last
  bool stopped = false;             ///< gave up at the step limit
};

/// The least fixed point of R = C + sum over `higher` of ceil(R / T_j) C_j,
/// starting from the sum of all execution times. Call it only when the
/// utilisation of `higher` is below 1, so that one exists.
response_time solve_response_time(const task_entry& task,
                                  const std::vector<const task_entry*>& higher);

}  // namespace tickplan

#endif  // TICKPLAN_ANALYSIS_RESPONSE_TIME_H_
