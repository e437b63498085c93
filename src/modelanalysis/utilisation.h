// The exact utilisation of some tasks of a set, summed over the least
// common multiple of their periods so that no fraction is reduced on the
// way: a thousand tasks cost a few thousand word operations, not gcds.
#ifndef TICKPLAN_MODELANALYSIS_UTILISATION_H_
#define TICKPLAN_MODELANALYSIS_UTILISATION_H_

#include <gmpxx.h>

#include <compare>
#include <cstddef>
#include <vector>

#include "analysis/fraction.h"
#include "modelanalysis/rt_task.h"

namespace tickplan {

/// The sum of C / T over some tasks as numerator over the least common
/// multiple of their periods, not reduced.
struct utilisation_sum {
  mpz_class numerator = 0;
  mpz_class denominator = 1;
};

/// The sum over the tasks at `members`.
utilisation_sum sum_utilisation(const std::vector<rt_task>& tasks,
                                const std::vector<std::size_t>& members);

/// The sum over every task.
utilisation_sum sum_utilisation(const std::vector<rt_task>& tasks);

/// The sum against 1.
std::strong_ordering compare_to_one(const utilisation_sum& u);

/// The sum over the tasks at `members` against 1, exactly: a sum in
/// long double decides where it lies further from 1 than its rounding
/// can reach, the exact sum elsewhere.
std::strong_ordering compare_to_one(const std::vector<rt_task>& tasks,
                                    const std::vector<std::size_t>& members);

/// The same over every task.
std::strong_ordering compare_to_one(const std::vector<rt_task>& tasks);

/// The sum as a reduced fraction.
fraction as_fraction(const utilisation_sum& u);

/// The whole number `value` for GMP, whatever the width of long.
mpz_class big(int64_t value);

}  // namespace tickplan

#endif  // TICKPLAN_MODELANALYSIS_UTILISATION_H_
