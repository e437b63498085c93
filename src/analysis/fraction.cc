#include "analysis/fraction.h"

#include <cstdlib>
#include <numeric>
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

fraction::fraction(int64_t value) : num_(value) {
  if (value == INT64_MIN) make_big();
}

fraction::fraction(int64_t numerator, int64_t denominator) {
  if (denominator == 0) std::abort();  // a caller's fault, never input's
  // A value whose negation leaves 64 bits goes through GMP at once.
  if (numerator == INT64_MIN || denominator == INT64_MIN) {
    big_ = std::make_unique<mpq_class>(wide(numerator), wide(denominator));
    big_->canonicalize();
    return;
  }
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  int64_t g = std::gcd(numerator, denominator);
  num_ = numerator / g;
  den_ = denominator / g;
}

namespace {

// Whether the value lies within 64 bits and above their least value, whose
// negation leaves them.
bool fits_int64(const mpz_class& value) {
#ifdef __GNU_MP_VERSION
  if constexpr (LONG_HOLDS_INT64)
    return mpz_sizeinbase(value.get_mpz_t(), 2) <= 63;
#endif
  return cmp(value, wide(INT64_MAX)) <= 0 && cmp(value, wide(-INT64_MAX)) >= 0;
}

}  // namespace

fraction::fraction(const mpq_class& value) {
  mpq_class reduced(value);
  reduced.canonicalize();
  if (fits_int64(reduced.get_num()) && fits_int64(reduced.get_den())) {
    num_ = narrow(reduced.get_num());
    den_ = narrow(reduced.get_den());
  } else {
    big_ = std::make_unique<mpq_class>(std::move(reduced));
  }
}

fraction::fraction(const fraction& other)
    : num_(other.num_),
      den_(other.den_),
      big_(other.big_ ? std::make_unique<mpq_class>(*other.big_) : nullptr) {}

fraction& fraction::operator=(const fraction& other) {
  if (this != &other) *this = fraction(other);
  return *this;
}

void fraction::make_big() {
  if (big_) return;
  big_ = std::make_unique<mpq_class>(wide(num_), wide(den_));
}

mpq_class fraction::value() const {
  if (big_) return *big_;
  return mpq_class(wide(num_), wide(den_));
}

int64_t fraction::floor_times(int64_t times) const {
  int64_t product = 0;
  if (!big_ && !__builtin_mul_overflow(num_, times, &product)) {
    // Floor division: the quotient truncated, one less when it was
    // rounded up past a negative value.
    int64_t q = product / den_;
    if (product % den_ != 0 && product < 0) --q;
    return q;
  }
  mpq_class v = value();
  mpz_class whole = v.get_num() * wide(times);
  mpz_class quotient;
  mpz_fdiv_q(quotient.get_mpz_t(), whole.get_mpz_t(), v.get_den_mpz_t());
  return narrow(quotient);
}

// a/b + c/d with g = gcd(b, d) is (a (d/g) + c (b/g)) / (b (d/g)), which
// only a common factor with g can reduce further (Knuth, TAOCP 4.5.1).
fraction& fraction::operator+=(const fraction& other) {
  if (!big_ && !other.big_) {
    int64_t g = std::gcd(den_, other.den_);
    int64_t left = 0;
    int64_t right = 0;
    int64_t num = 0;
    int64_t den = 0;
    if (!__builtin_mul_overflow(num_, other.den_ / g, &left) &&
        !__builtin_mul_overflow(other.num_, den_ / g, &right) &&
        !__builtin_add_overflow(left, right, &num) && num != INT64_MIN &&
        !__builtin_mul_overflow(den_, other.den_ / g, &den)) {
      int64_t h = std::gcd(num, g);
      num_ = num / h;
      den_ = den / h;
      return *this;
    }
  }
  make_big();
  if (other.big_) {
    *big_ += *other.big_;
  } else {
    *big_ += other.value();
  }
  return *this;
}

fraction& fraction::operator-=(const fraction& other) {
  if (!other.big_) return *this += fraction(-other.num_, other.den_);
  make_big();
  *big_ -= *other.big_;
  return *this;
}

// a/b x c/d is (a/gcd(a, d)) (c/gcd(c, b)) / ((b/gcd(c, b)) (d/gcd(a, d))),
// already reduced.
fraction& fraction::operator*=(const fraction& other) {
  if (!big_ && !other.big_) {
    int64_t g1 = std::gcd(num_, other.den_);
    int64_t g2 = std::gcd(other.num_, den_);
    int64_t num = 0;
    int64_t den = 0;
    if (g1 == 0) g1 = 1;  // both zero: 0/1 times c/d, d at least 1
    if (g2 == 0) g2 = 1;
    if (!__builtin_mul_overflow(num_ / g1, other.num_ / g2, &num) &&
        num != INT64_MIN &&
        !__builtin_mul_overflow(den_ / g2, other.den_ / g1, &den)) {
      num_ = num;
      den_ = den;
      if (num_ == 0) den_ = 1;
      return *this;
    }
  }
  make_big();
  if (other.big_) {
    *big_ *= *other.big_;
  } else {
    *big_ *= other.value();
  }
  return *this;
}

bool operator==(const fraction& a, const fraction& b) {
  if (!a.big_ && !b.big_) return a.num_ == b.num_ && a.den_ == b.den_;
  return cmp(a.value(), b.value()) == 0;
}

std::strong_ordering operator<=>(const fraction& a, const fraction& b) {
  if (!a.big_ && !b.big_) {
    int64_t left = 0;
    int64_t right = 0;
    if (!__builtin_mul_overflow(a.num_, b.den_, &left) &&
        !__builtin_mul_overflow(b.num_, a.den_, &right))
      return left <=> right;
  }
  int c = cmp(a.value(), b.value());
  if (c < 0) return std::strong_ordering::less;
  if (c > 0) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

std::string to_string(const fraction& value) {
  mpq_class v = value.value();
  return v.get_num().get_str(10) + "/" + v.get_den().get_str(10);
}

std::string percent_text(const fraction& value) {
  return decimal_text((value * fraction(100)).value(), 1);
}

}  // namespace tickplan
