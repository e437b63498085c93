// Integer task periods drawn from a range.
#ifndef TICKPLAN_GEN_PERIODS_H_
#define TICKPLAN_GEN_PERIODS_H_

#include <vector>

#include "gen/random.h"

namespace tickplan {

/// How periods spread over their range.
enum class period_spread { log_uniform, uniform };

/// The inclusive range of periods, 1 <= min <= max <= 32767.
struct period_range {
  int min = 100;
  int max = 10000;
};

/// One period. Log-uniform: the floor of e^x for x uniform between ln min
/// and ln (max + 1), so each decade of the range is equally likely.
int draw_period(const period_range& range, period_spread spread,
                random_source& random);

/// The divisors of `h` inside the range, in ascending order.
std::vector<int> divisors_within(int h, const period_range& range);

/// One of `divisors` (ascending, inside the range, not empty): the one
/// nearest a period drawn from the range with `spread`, nearest on the log
/// scale for log-uniform, a tie going to the smaller.
int draw_divisor(const std::vector<int>& divisors, const period_range& range,
                 period_spread spread, random_source& random);

}  // namespace tickplan

#endif  // TICKPLAN_GEN_PERIODS_H_
