#include "gen/periods.h"

#include <algorithm>
#include <cmath>

namespace tickplan {

namespace {

// e^x for x uniform between ln min and ln (max + 1).
double log_uniform_value(const period_range& range, random_source& random) {
  double low = std::log(static_cast<double>(range.min));
  double high = std::log(static_cast<double>(range.max) + 1.0);
  return std::exp(low + random.unit() * (high - low));
}

}  // namespace

int draw_period(const period_range& range, period_spread spread,
                random_source& random) {
  if (spread == period_spread::uniform) {
    return static_cast<int>(random.between(range.min, range.max));
  }
  double value = std::floor(log_uniform_value(range, random));
  // Rounding in exp can land a hair outside the range at either end.
  return std::clamp(static_cast<int>(value), range.min, range.max);
}

std::vector<int> divisors_within(int h, const period_range& range) {
  std::vector<int> divisors;
  auto keep = [&](int d) {
    if (d >= range.min && d <= range.max) divisors.push_back(d);
  };
  for (int d = 1; d <= h / d; ++d) {
    if (h % d != 0) continue;
    keep(d);
    if (d != h / d) keep(h / d);
  }
  std::sort(divisors.begin(), divisors.end());
  return divisors;
}

// Between two neighbours d < e the boundary is their mean, or on the log
// scale their geometric mean: x is nearer d when x^2 < d e.
int draw_divisor(const std::vector<int>& divisors, const period_range& range,
                 period_spread spread, random_source& random) {
  std::size_t k = 0;
  if (spread == period_spread::uniform) {
    auto value = static_cast<double>(random.between(range.min, range.max));
    while (k + 1 < divisors.size() && 2 * value > divisors[k] + divisors[k + 1])
      ++k;
  } else {
    double value = log_uniform_value(range, random);
    while (k + 1 < divisors.size() &&
           value * value > static_cast<double>(divisors[k]) * divisors[k + 1]) {
      ++k;
    }
  }
  return divisors[k];
}

}  // namespace tickplan
