#include "gen/max_time.h"

#include <algorithm>

#include "taskset/hyperperiod.h"
#include "taskset/run_state.h"

namespace tickplan {

int64_t last_deadline(int64_t max_time, int64_t period) {
  return max_time / period * period + period;
}

// For one period the last deadline stays in range while MAXTIME is below
// the last multiple of the period that is at most 32767.
int longest_max_time(const std::vector<int>& periods) {
  int longest = LAST_TICK;
  for (int period : periods) {
    longest = std::min(longest, LAST_TIME / period * period - 1);
  }
  return longest;
}

// A hyperperiod H keeps every deadline in range exactly when it is at most
// the longest run, since H is a multiple of every period.
int default_max_time(const std::vector<int>& periods) {
  int longest = longest_max_time(periods);
  std::optional<int64_t> h = hyperperiod(periods, longest);
  return h ? static_cast<int>(*h) : longest;
}

std::optional<int> period_past_range(int max_time, const period_range& range) {
  for (int period = range.min; period <= range.max; ++period) {
    if (last_deadline(max_time, period) > LAST_TIME) return period;
  }
  return std::nullopt;
}

}  // namespace tickplan
