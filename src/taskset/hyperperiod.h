// The hyperperiod of a set of periods: the least common multiple.
#ifndef TICKPLAN_TASKSET_HYPERPERIOD_H_
#define TICKPLAN_TASKSET_HYPERPERIOD_H_

#include <cstdint>
#include <optional>
#include <vector>

namespace tickplan {

/// The least common multiple of the periods (each at least 1), or none
/// when it exceeds `limit`; 1 for no period.
std::optional<int64_t> hyperperiod(const std::vector<int>& periods,
                                   int64_t limit = INT64_MAX);

}  // namespace tickplan

#endif  // TICKPLAN_TASKSET_HYPERPERIOD_H_
