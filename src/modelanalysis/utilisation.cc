#include "modelanalysis/utilisation.h"

#include <numeric>
#include <string>

namespace tickplan {

mpz_class big(int64_t value) {
  if constexpr (sizeof(long) >= sizeof(int64_t)) {
    return mpz_class(static_cast<long>(value));
  } else {
    return mpz_class(std::to_string(value));
  }
}

utilisation_sum sum_utilisation(const std::vector<rt_task>& tasks,
                                const std::vector<std::size_t>& members) {
  utilisation_sum u;
  mpz_class g;
  mpz_class period;
  for (std::size_t i : members) {
    period = big(tasks[i].period);
    mpz_gcd(g.get_mpz_t(), u.denominator.get_mpz_t(), period.get_mpz_t());
    // The new denominator is den / g * T: the numerator grows by T / g,
    // and the task's share is C times den / g.
    mpz_class grow = period / g;
    mpz_class share = u.denominator / g;
    u.numerator = u.numerator * grow + big(tasks[i].wcet) * share;
    u.denominator *= grow;
  }
  return u;
}

utilisation_sum sum_utilisation(const std::vector<rt_task>& tasks) {
  std::vector<std::size_t> every(tasks.size());
  std::iota(every.begin(), every.end(), std::size_t{0});
  return sum_utilisation(tasks, every);
}

std::strong_ordering compare_to_one(const utilisation_sum& u) {
  int c = cmp(u.numerator, u.denominator);
  if (c < 0) return std::strong_ordering::less;
  if (c > 0) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

std::strong_ordering compare_to_one(const std::vector<rt_task>& tasks,
                                    const std::vector<std::size_t>& members) {
  // Each quotient and each sum rounds by at most one part in 2^53 (even
  // where long double is double), so n terms stay within 2n parts in 2^53
  // of the sum: far inside one part in 10^9 for 4096 tasks.
  long double sum = 0;
  for (std::size_t i : members)
    sum += static_cast<long double>(tasks[i].wcet) /
           static_cast<long double>(tasks[i].period);
  constexpr long double MARGIN = 1e-9L;
  if (sum < 1 - MARGIN) return std::strong_ordering::less;
  if (sum > 1 + MARGIN) return std::strong_ordering::greater;
  return compare_to_one(sum_utilisation(tasks, members));
}

std::strong_ordering compare_to_one(const std::vector<rt_task>& tasks) {
  std::vector<std::size_t> every(tasks.size());
  std::iota(every.begin(), every.end(), std::size_t{0});
  return compare_to_one(tasks, every);
}

fraction as_fraction(const utilisation_sum& u) {
  return fraction(mpq_class(u.numerator, u.denominator));
}

}  // namespace tickplan
