/*
 * Does exact arithmetic on whole numbers of any size, held as a sign beside a magnitude of 32-bit
 * limbs, and on fractions built from pairs of them. The unnamed namespace works on magnitudes
 * alone; the mpz_class operators call it and then settle the sign. Both layers rely on one form
 * for each value: no leading zero limb, and zero as no limbs with no minus sign. Fractions use
 * only the whole-number operators, and their arithmetic ends in canonicalize(), which also keeps
 * the numbers from growing needlessly.
 */
#include "small_gmp.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace small_gmp {

namespace {

using limbs = std::vector<uint32_t>;

void trim(limbs& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

// Negative, zero or positive as the magnitude a is below, equal to or
// above b.
int compare(const limbs& a, const limbs& b) {
  // Sizes can decide only because both magnitudes are trimmed; a leading zero limb would make a
  // smaller number look larger.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

limbs add(const limbs& a, const limbs& b) {
  // The extra limb takes the last carry; trim() drops it when there is none.
  limbs sum(std::max(a.size(), b.size()) + 1, 0);
  uint64_t carry = 0;
  for (std::size_t i = 0; i < sum.size(); ++i) {
    uint64_t s = carry + (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
    sum[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  trim(sum);
  return sum;
}

// a - b for magnitudes with a >= b.
limbs subtract(const limbs& a, const limbs& b) {
  limbs difference(a.size(), 0);
  int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int64_t d = static_cast<int64_t>(a[i]) - borrow - (i < b.size() ? b[i] : 0);
    borrow = d < 0;
    // Adds 2^32 back when the limb went below zero. For {0, 1} - {1} the low limb is -1, stored as
    // 0xFFFFFFFF, and the borrow then clears the high limb.
    difference[i] = static_cast<uint32_t>(d + (borrow << 32));
  }
  trim(difference);
  return difference;
}

limbs multiply(const limbs& a, const limbs& b) {
  if (a.empty() || b.empty()) return {};
  limbs product(a.size() + b.size(), 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    uint64_t carry = 0;
    for (std::size_t j = 0; j < b.size(); ++j) {
      // Cannot overflow: (2^32-1)^2 plus two further values of at most 2^32-1 is exactly 2^64-1.
      uint64_t p = static_cast<uint64_t>(a[i]) * b[j] + product[i + j] + carry;
      product[i + j] = static_cast<uint32_t>(p);
      carry = p >> 32;
    }
    product[i + b.size()] = static_cast<uint32_t>(carry);
  }
  trim(product);
  return product;
}

// The quotient and remainder of magnitudes, b not zero: long division one
// bit at a time.
std::pair<limbs, limbs> divide(const limbs& a, const limbs& b) {
  if (b.empty())
    std::abort();  // as GMP, a division by zero is the caller's fault
  limbs quotient(a.size(), 0);
  limbs remainder;
  for (std::size_t i = a.size() * 32; i-- > 0;) {
    // remainder = remainder * 2 + bit i of a
    uint32_t carry = (a[i / 32] >> (i % 32)) & 1;
    for (uint32_t& limb : remainder) {
      uint32_t out = limb >> 31;
      limb = (limb << 1) | carry;
      carry = out;
    }
    // A limb is added only for a set bit, so the remainder stays trimmed, as compare() needs.
    if (carry != 0) remainder.push_back(carry);
    // The remainder was below b before doubling, so it is now below 2b and one subtraction is
    // enough. For 7 / 2 the remainder runs 1, 3-2=1, 3-2=1, which sets quotient bits 1 and 0: 3,
    // remainder 1.
    if (compare(remainder, b) >= 0) {
      remainder = subtract(remainder, b);
      quotient[i / 32] |= uint32_t{1} << (i % 32);
    }
  }
  trim(quotient);
  return {quotient, remainder};
}

}  // namespace

mpz_class::mpz_class(long value) : negative_(value < 0) {
  // Negates as unsigned, since the smallest long has no positive counterpart.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value)
                                 : static_cast<uint64_t>(value);
  while (magnitude != 0) {
    limbs_.push_back(static_cast<uint32_t>(magnitude));
    magnitude >>= 32;
  }
}

mpz_class::mpz_class(const std::string& digits) {
  mpz_class value;
  bool minus = !digits.empty() && digits[0] == '-';
  for (std::size_t i = minus ? 1 : 0; i < digits.size(); ++i)
    value = value * 10 + mpz_class(digits[i] - '0');
  *this = minus ? -value : value;
}

std::string mpz_class::get_str(int) const {
  if (limbs_.empty()) return "0";
  std::string digits;
  limbs rest = limbs_;
  const limbs billion = {1000000000};
  while (!rest.empty()) {
    auto [quotient, remainder] = divide(rest, billion);
    uint32_t chunk = remainder.empty() ? 0 : remainder[0];
    // Digits come out lowest first, nine to a chunk. Zeros are padded while higher chunks remain:
    // 5000000007 gives 7 and eight zeros, then 5. The top chunk stops at its last nonzero digit.
    for (int k = 0; k < 9 && (!quotient.empty() || chunk != 0); ++k) {
      digits += static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
    rest = std::move(quotient);
  }
  if (negative_) digits += '-';
  std::reverse(digits.begin(), digits.end());
  return digits;
}

long mpz_class::get_si() const {
  uint64_t magnitude = 0;
  for (std::size_t i = limbs_.size(); i-- > 0;)
    magnitude = (magnitude << 32) | limbs_[i];
  return negative_ ? static_cast<long>(0 - magnitude)
                   : static_cast<long>(magnitude);
}

// For -7 / 2 the truncated quotient is -3 with remainder -1, so the result is -4. The result is
// written last, so quotient may point to the same number as n or d.
void mpz_fdiv_q(mpz_class* quotient, const mpz_class* n, const mpz_class* d) {
  mpz_class q = *n / *d;
  // Truncation rounds a negative quotient up; floor is one lower when the
  // division left a remainder.
  if ((*n < 0) != (*d < 0) && *n % *d != 0) q = q - 1;
  *quotient = q;
}

mpz_class operator-(const mpz_class& a) {
  mpz_class negated = a;
  negated.negative_ = !a.negative_ && !a.limbs_.empty();
  return negated;
}

mpz_class operator+(const mpz_class& a, const mpz_class& b) {
  mpz_class sum;
  if (a.negative_ == b.negative_) {
    sum.limbs_ = add(a.limbs_, b.limbs_);
    sum.negative_ = a.negative_;
  } else if (compare(a.limbs_, b.limbs_) >= 0) {
    sum.limbs_ = subtract(a.limbs_, b.limbs_);
    sum.negative_ = a.negative_;
  } else {
    sum.limbs_ = subtract(b.limbs_, a.limbs_);
    sum.negative_ = b.negative_;
  }
  // Opposite numbers cancel to no limbs, as in -5 + 5, yet the sign was copied from a; cmp() would
  // put a negative zero below zero.
  if (sum.limbs_.empty()) sum.negative_ = false;
  return sum;
}

mpz_class operator-(const mpz_class& a, const mpz_class& b) {
  return a + -b;
}

mpz_class operator*(const mpz_class& a, const mpz_class& b) {
  mpz_class product;
  product.limbs_ = multiply(a.limbs_, b.limbs_);
  product.negative_ = !product.limbs_.empty() && a.negative_ != b.negative_;
  return product;
}

mpz_class operator/(const mpz_class& a, const mpz_class& b) {
  mpz_class quotient;
  quotient.limbs_ = divide(a.limbs_, b.limbs_).first;
  // -1 / 2 truncates to zero, which must not keep the minus sign.
  quotient.negative_ = !quotient.limbs_.empty() && a.negative_ != b.negative_;
  return quotient;
}

mpz_class operator%(const mpz_class& a, const mpz_class& b) {
  mpz_class remainder;
  remainder.limbs_ = divide(a.limbs_, b.limbs_).second;
  // The sign follows a alone, so a = (a / b) * b + a % b holds: -7 % 2 is -1 and 7 % -2 is 1.
  remainder.negative_ = !remainder.limbs_.empty() && a.negative_;
  return remainder;
}

int cmp(const mpz_class& a, const mpz_class& b) {
  if (a.negative_ != b.negative_) return a.negative_ ? -1 : 1;
  int c = compare(a.limbs_, b.limbs_);
  return a.negative_ ? -c : c;
}

// Euclid's algorithm on the magnitudes, so the result is never negative. If a is the smaller, the
// first round just swaps the two.
mpz_class gcd(const mpz_class& a, const mpz_class& b) {
  limbs x = a.limbs_;
  limbs y = b.limbs_;
  while (!y.empty()) {
    limbs r = divide(x, y).second;
    x = std::move(y);
    y = std::move(r);
  }
  mpz_class result;
  result.limbs_ = std::move(x);
  return result;
}

mpq_class::mpq_class(const mpz_class& whole) : num_(whole) {}

mpq_class::mpq_class(const mpz_class& numerator, const mpz_class& denominator)
    : num_(numerator), den_(denominator) {}

// 6/-4 becomes -6/4, then -3/2. Zero over 5 has divisor 5 and becomes 0/1.
void mpq_class::canonicalize() {
  if (den_ < 0) {
    num_ = -num_;
    den_ = -den_;
  }
  mpz_class divisor = gcd(num_, den_);
  // The divisor is zero only for 0/0, where dividing would abort.
  if (divisor != 1 && divisor != 0) {
    num_ = num_ / divisor;
    den_ = den_ / divisor;
  }
}

mpq_class& mpq_class::operator+=(const mpq_class& other) {
  // Must come before den_ changes, since it needs the old denominator.
  num_ = num_ * other.den_ + other.num_ * den_;
  den_ = den_ * other.den_;
  canonicalize();
  return *this;
}

mpq_class& mpq_class::operator-=(const mpq_class& other) {
  num_ = num_ * other.den_ - other.num_ * den_;
  den_ = den_ * other.den_;
  canonicalize();
  return *this;
}

mpq_class& mpq_class::operator*=(const mpq_class& other) {
  num_ = num_ * other.num_;
  den_ = den_ * other.den_;
  canonicalize();
  return *this;
}

mpq_class operator/(long a, const mpq_class& b) {
  // Multiplies by the reciprocal, which can leave the minus sign below: 2 / (-3/4) is 8/-3 until
  // canonicalize() makes it -8/3.
  mpq_class quotient(mpz_class(a) * b.den_, b.num_);
  quotient.canonicalize();
  return quotient;
}

int cmp(const mpq_class& a, const mpq_class& b) {
  // Cross-multiplying keeps the order only while both denominators are positive: 1/2 against 2/3
  // compares 3 with 4. A fraction built with a negative denominator must be canonicalized first.
  return cmp(a.num_ * b.den_, b.num_ * a.den_);
}

}  // namespace small_gmp
