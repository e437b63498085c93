// Exact sums of task utilisations C/T, kept over a common multiple of the
// periods and reduced only when a fraction is asked for: machine integers
// while the multiple fits 128 bits (64 where the compiler has no 128-bit
// type), GMP beyond, every step's overflow checked.
#ifndef TICKPLAN_ANALYSIS_LOAD_SUM_H_
#define TICKPLAN_ANALYSIS_LOAD_SUM_H_

#include <gmpxx.h>

#include <compare>
#include <cstdint>

#include "analysis/fraction.h"

namespace tickplan {

/// The widest unsigned machine integer the sums are kept in.
#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 wide_unsigned;
#else
using wide_unsigned = uint64_t;
#endif

/// A sum of utilisations `numerator / multiple`, unreduced, from 0.
class load_sum {
 public:
  /// Adds exec / period; both at least 0, the period above 0.
  void add(int64_t exec, int64_t period);
  /// The sum against 1, exactly.
  std::strong_ordering compare_with_one() const;
  /// The sum as a reduced fraction.
  fraction value() const;

 private:
  /// Takes the sum into GMP's form.
  void make_big();

  bool big_ = false;
  wide_unsigned numerator_ = 0;
  wide_unsigned multiple_ = 1;
  mpz_class big_numerator_;
  mpz_class big_multiple_;
  mpz_class scratch_;  ///< the multiple over a divisor, in `add`
};

/// A product of factors (exec + period) / period, unreduced, from 1.
class growth_product {
 public:
  /// Multiplies by (exec + period) / period; both at least 0, the period
  /// above 0.
  void multiply(int64_t exec, int64_t period);
  /// The product against 2, exactly.
  std::strong_ordering compare_with_two() const;
  /// The product as a reduced fraction.
  fraction value() const;

 private:
  void make_big();

  bool big_ = false;
  wide_unsigned numerator_ = 1;
  wide_unsigned denominator_ = 1;
  mpz_class big_numerator_;
  mpz_class big_denominator_;
};

}  // namespace tickplan

#endif  // TICKPLAN_ANALYSIS_LOAD_SUM_H_
