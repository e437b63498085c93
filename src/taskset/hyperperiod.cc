#include "taskset/hyperperiod.h"

#include <numeric>

namespace tickplan {

// Each step multiplies by the part of the period not yet in the multiple,
// checked for overflow, so that the limit may be as high as INT64_MAX.
std::optional<int64_t> hyperperiod(const std::vector<int>& periods,
                                   int64_t limit) {
  int64_t lcm = 1;
  for (int period : periods) {
    int64_t step = period / std::gcd(lcm, int64_t{period});
    if (__builtin_mul_overflow(lcm, step, &lcm) || lcm > limit)
      return std::nullopt;
  }
  return lcm;
}

}  // namespace tickplan
