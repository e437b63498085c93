// The last tick of a generated set's run, within what tickplan accepts:
// at most 32766, and every task's last deadline, (MAXTIME div period) x
// period + period, at most 32767.
#ifndef TICKPLAN_GEN_MAX_TIME_H_
#define TICKPLAN_GEN_MAX_TIME_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "gen/periods.h"

namespace tickplan {

/// The last deadline of a task with `period` in a run to `max_time`.
int64_t last_deadline(int64_t max_time, int64_t period);

/// The largest MAXTIME that keeps every deadline of these periods in range.
int longest_max_time(const std::vector<int>& periods);

/// The hyperperiod when a run that long keeps every deadline in range,
/// otherwise the longest such run.
int default_max_time(const std::vector<int>& periods);

/// A period in `range` whose last deadline in a run to `max_time` passes
/// tick 32767, or none when every period of the range keeps to it.
std::optional<int> period_past_range(int max_time, const period_range& range);

}  // namespace tickplan

#endif  // TICKPLAN_GEN_MAX_TIME_H_
