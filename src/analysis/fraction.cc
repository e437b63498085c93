/*
 * Wraps GMP rationals so that sums, products and comparisons of utilisations never round. The
 * constructors bring a value to lowest terms, and GMP's arithmetic keeps reduced operands reduced.
 * Two helpers carry 64-bit integers into and out of GMP.
 */
#include "analysis/fraction.h"

#include <cstdlib>
#include <string>

#include "numtext/decimal.h"

namespace tickplan {

namespace {

// GMP takes machine words as long: 64 bits natively, 32 in WebAssembly,
// where the value goes in by its digits instead.
constexpr bool LONG_HOLDS_INT64 = sizeof(long) >= sizeof(int64_t);

mpz_class wide(int64_t value) {
  if constexpr (LONG_HOLDS_INT64) {
    return mpz_class(static_cast<long>(value));
  } else {
    return mpz_class(std::to_string(value));
  }
}

// The value must fit 64 bits: get_si would keep only the low bits of a larger one, and stoll would
// throw.
int64_t narrow(const mpz_class& value) {
  if constexpr (LONG_HOLDS_INT64) {
    return value.get_si();
  } else {
    return std::stoll(value.get_str(10));
  }
}

}  // namespace

fraction::fraction(int64_t value) : value_(wide(value)) {}

fraction::fraction(int64_t numerator, int64_t denominator)
    : value_(wide(numerator), wide(denominator)) {
  // This must come before canonicalize, which cannot reduce a fraction over zero.
  if (denominator == 0) std::abort();  // a caller's fault, never input's
  value_.canonicalize();
}

fraction::fraction(const mpq_class& value) : value_(value) {
  value_.canonicalize();
}

int64_t fraction::floor_times(int64_t times) const {
  mpz_class product = value_.get_num() * wide(times);
  mpz_class quotient;
  // The fdiv form rounds towards minus infinity, unlike C++ division: -1/2 times 3 gives -2, not
  // -1.
  mpz_fdiv_q(quotient.get_mpz_t(), product.get_mpz_t(), value_.get_den_mpz_t());
  return narrow(quotient);
}

fraction& fraction::operator+=(const fraction& other) {
  value_ += other.value_;
  return *this;
}

fraction& fraction::operator-=(const fraction& other) {
  value_ -= other.value_;
  return *this;
}

fraction& fraction::operator*=(const fraction& other) {
  value_ *= other.value_;
  return *this;
}

bool operator==(const fraction& a, const fraction& b) {
  return cmp(a.value_, b.value_) == 0;
}

std::strong_ordering operator<=>(const fraction& a, const fraction& b) {
  int c = cmp(a.value_, b.value_);
  if (c < 0) return std::strong_ordering::less;
  if (c > 0) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

std::string to_string(const fraction& value) {
  // The reduced form keeps the denominator positive, so a sign stands on the numerator and zero
  // prints as "0/1".
  return value.value().get_num().get_str(10) + "/" +
         value.value().get_den().get_str(10);
}

std::string percent_text(const fraction& value) {
  return decimal_text((value * fraction(100)).value(), 1);
}

}  // namespace tickplan
