#include "gen/periods.h"

#include <algorithm>
#include <cmath>

namespace tickplan {

int draw_period(const period_range& range, period_spread spread,
                random_source& random) {
  if (spread == period_spread::uniform) {
    return static_cast<int>(random.between(range.min, range.max));
  }
  double low = std::log(static_cast<double>(range.min));
  double high = std::log(static_cast<double>(range.max) + 1.0);
  double value = std::floor(std::exp(low + random.unit() * (high - low)));
  // Rounding in exp can land a hair outside the range at either end.
  return std::clamp(static_cast<int>(value), range.min, range.max);
}

}  // namespace tickplan
