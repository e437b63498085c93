#include "analysis/load_sum.h"

#include <cassert>
#include <numeric>
#include <string>

namespace tickplan {

namespace {

constexpr wide_unsigned WIDE_MAX = ~wide_unsigned{0};

// GMP takes machine words as long: 64 bits natively, 32 in WebAssembly,
// where a value goes in by its digits instead.
constexpr bool LONG_HOLDS_INT64 = sizeof(long) >= sizeof(int64_t);

mpz_class wide(int64_t value) {
  if constexpr (LONG_HOLDS_INT64) {
    return mpz_class(static_cast<long>(value));
  } else {
    return mpz_class(std::to_string(value));
  }
}

// The value in GMP's form: by GMP's import where it is GMP itself, else by
// 32-bit pieces from the top.
mpz_class wide(wide_unsigned value) {
#ifdef __GNU_MP_VERSION
  mpz_class imported;
  mpz_import(imported.get_mpz_t(), 1, -1, sizeof value, 0, 0, &value);
  return imported;
#else
  constexpr int WIDE_BITS = 8 * sizeof(wide_unsigned);
  mpz_class result = 0;
  for (int shift = WIDE_BITS - 32; shift >= 0; shift -= 32) {
    result = result * wide(int64_t{1} << 32) +
             wide(static_cast<int64_t>((value >> shift) & 0xffffffffu));
  }
  return result;
#endif
}

// The greatest common divisor of a wide value and a positive 64-bit one.
uint64_t gcd_with(wide_unsigned a, uint64_t b) {
  return std::gcd(static_cast<uint64_t>(a % b), b);
}

// a x b + c, false when it leaves the wide type.
bool multiply_add(wide_unsigned a, wide_unsigned b, wide_unsigned c,
                  wide_unsigned& result) {
  if (b != 0 && a > (WIDE_MAX - c) / b) return false;
  result = a * b + c;
  return true;
}

// The reduced fraction n / d, d above 0, through GMP.
fraction reduced(const mpz_class& n, const mpz_class& d) {
  return fraction(mpq_class(n, d));
}

// The reduced fraction n / d, d above 0: in machine integers when both fit
// 64 bits after reduction.
fraction reduced(wide_unsigned n, wide_unsigned d) {
  // Euclid's steps in the wide type until both fit 64 bits, then the
  // library's.
  wide_unsigned a = n;
  wide_unsigned b = d;
  while (b > UINT64_MAX || a > UINT64_MAX) {
    if (b == 0) break;
    wide_unsigned r = a % b;
    a = b;
    b = r;
  }
  if (b != 0) a = std::gcd(static_cast<uint64_t>(a), static_cast<uint64_t>(b));
  n /= a;
  d /= a;
  constexpr auto top = static_cast<wide_unsigned>(INT64_MAX);
  if (n <= top && d <= top)
    return fraction(static_cast<int64_t>(n), static_cast<int64_t>(d));
  return reduced(wide(n), wide(d));
}

}  // namespace

// exec / period joins N / M as (N (period / g) + exec (M / g)) / (M (period /
// g)), g the greatest common divisor of M and the period, so that M stays
// the least common multiple of the periods added.
void load_sum::add(int64_t exec, int64_t period) {
  assert(exec >= 0 && period > 0);
  if (!big_) {
    uint64_t g = gcd_with(multiple_, static_cast<uint64_t>(period));
    wide_unsigned step = static_cast<uint64_t>(period) / g;
    wide_unsigned multiple = 0;
    wide_unsigned numerator = 0;
    if (multiply_add(multiple_, step, 0, multiple) &&
        multiply_add(static_cast<uint64_t>(exec), multiple_ / g, 0,
                     numerator) &&
        multiply_add(numerator_, step, numerator, numerator)) {
      multiple_ = multiple;
      numerator_ = numerator;
      return;
    }
    make_big();
  }
#ifdef __GNU_MP_VERSION
  // In place, on machine words: nothing allocated but the growth.
  auto p = static_cast<unsigned long>(period);
  unsigned long g = mpz_gcd_ui(nullptr, big_multiple_.get_mpz_t(), p);
  mpz_divexact_ui(scratch_.get_mpz_t(), big_multiple_.get_mpz_t(), g);
  mpz_mul_ui(big_numerator_.get_mpz_t(), big_numerator_.get_mpz_t(), p / g);
  mpz_addmul_ui(big_numerator_.get_mpz_t(), scratch_.get_mpz_t(),
                static_cast<unsigned long>(exec));
  mpz_mul_ui(big_multiple_.get_mpz_t(), big_multiple_.get_mpz_t(), p / g);
#else
  mpz_class p = wide(period);
  mpz_class g = gcd(big_multiple_, p);
  mpz_class step = p / g;
  big_numerator_ = big_numerator_ * step + wide(exec) * (big_multiple_ / g);
  big_multiple_ = big_multiple_ * step;
#endif
}

void load_sum::make_big() {
  big_numerator_ = wide(numerator_);
  big_multiple_ = wide(multiple_);
  big_ = true;
}

std::strong_ordering load_sum::compare_with_one() const {
  if (!big_) return numerator_ <=> multiple_;
  int c = cmp(big_numerator_, big_multiple_);
  return c < 0   ? std::strong_ordering::less
         : c > 0 ? std::strong_ordering::greater
                 : std::strong_ordering::equal;
}

fraction load_sum::value() const {
  if (!big_) return reduced(numerator_, multiple_);
  return reduced(big_numerator_, big_multiple_);
}

void growth_product::multiply(int64_t exec, int64_t period) {
  assert(exec >= 0 && period > 0);
  if (!big_) {
    wide_unsigned numerator = 0;
    wide_unsigned denominator = 0;
    if (multiply_add(numerator_, static_cast<uint64_t>(exec + period), 0,
                     numerator) &&
        multiply_add(denominator_, static_cast<uint64_t>(period), 0,
                     denominator)) {
      numerator_ = numerator;
      denominator_ = denominator;
      return;
    }
    make_big();
  }
#ifdef __GNU_MP_VERSION
  mpz_mul_ui(big_numerator_.get_mpz_t(), big_numerator_.get_mpz_t(),
             static_cast<unsigned long>(exec + period));
  mpz_mul_ui(big_denominator_.get_mpz_t(), big_denominator_.get_mpz_t(),
             static_cast<unsigned long>(period));
#else
  big_numerator_ = big_numerator_ * wide(exec + period);
  big_denominator_ = big_denominator_ * wide(period);
#endif
}

void growth_product::make_big() {
  big_numerator_ = wide(numerator_);
  big_denominator_ = wide(denominator_);
  big_ = true;
}

std::strong_ordering growth_product::compare_with_two() const {
  if (!big_) {
    // Half the numerator against the denominator: an odd numerator's half
    // lies between two whole numbers.
    wide_unsigned half = numerator_ / 2;
    if (half != denominator_) return half <=> denominator_;
    return numerator_ % 2 == 0 ? std::strong_ordering::equal
                               : std::strong_ordering::greater;
  }
  int c = cmp(big_numerator_, big_denominator_ * wide(int64_t{2}));
  return c < 0   ? std::strong_ordering::less
         : c > 0 ? std::strong_ordering::greater
                 : std::strong_ordering::equal;
}

fraction growth_product::value() const {
  if (!big_) return reduced(numerator_, denominator_);
  return reduced(big_numerator_, big_denominator_);
}

}  // namespace tickplan
