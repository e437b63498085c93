// The WebAssembly build's stand-in for GMP against GMP itself: the same
// digits from the same operations, on values of every sign and size.
#include "../../web/gmp/small_gmp.h"

// GMP's header makes mpz_fdiv_q a macro for its own function: the stand-in's
// is taken before it comes in.
namespace {
constexpr auto small_fdiv_q = &small_gmp::mpz_fdiv_q;
}  // namespace

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// A value of a random size: small, near 32 or 64 bits, of either sign.
long random_long(std::mt19937_64& bits) {
  uint64_t raw = bits();
  int width = static_cast<int>(raw % 4);
  uint64_t magnitude = bits() >> (width == 0   ? 58
                                  : width == 1 ? 31
                                  : width == 2 ? 20
                                               : 1);
  return (raw & 8) ? -static_cast<long>(magnitude)
                   : static_cast<long>(magnitude);
}

long nonzero(std::mt19937_64& bits) {
  long value = random_long(bits);
  return value == 0 ? 7 : value;
}

std::string text(const mpq_class& q) {
  return q.get_num().get_str(10) + "/" + q.get_den().get_str(10);
}
std::string text(const small_gmp::mpq_class& q) {
  return q.get_num().get_str(10) + "/" + q.get_den().get_str(10);
}

TEST(SmallGmp, SameResultsAsGmp) {
  std::mt19937_64 bits(21);
  for (int round = 0; round < 1500; ++round) {
    long a = random_long(bits), b = nonzero(bits), c = random_long(bits),
         d = nonzero(bits);
    mpq_class x{mpz_class(a), mpz_class(b)}, y{mpz_class(c), mpz_class(d)};
    x.canonicalize();
    y.canonicalize();
    small_gmp::mpq_class sx(a, b), sy(c, d);
    sx.canonicalize();
    sy.canonicalize();
    ASSERT_EQ(text(sx), text(x)) << a << "/" << b;
    EXPECT_EQ(small_gmp::cmp(sx, sy) < 0, cmp(x, y) < 0);
    EXPECT_EQ(small_gmp::cmp(sx, sy) == 0, cmp(x, y) == 0);
    // Chains of operations grow the numbers past two limbs.
    mpq_class sum = x, product = x;
    small_gmp::mpq_class ssum = sx, sproduct = sx;
    for (int k = 0; k < 4; ++k) {
      sum += y;
      sum -= x * y;
      product *= y;
      ssum += sy;
      small_gmp::mpq_class sxy = sx;
      sxy *= sy;
      ssum -= sxy;
      sproduct *= sy;
    }
    ASSERT_EQ(text(ssum), text(sum));
    ASSERT_EQ(text(sproduct), text(product));
    if (c != 0) {
      EXPECT_EQ(text(7 / sy), text(mpq_class(7) / y));
    }

    // Whole-number division: truncating / and %, floor division.
    mpz_class n = product.get_num(),
              m = y.get_num() == 0 ? mpz_class(3) : mpz_class(y.get_num());
    small_gmp::mpz_class sn = sproduct.get_num(),
                         sm = sy.get_num() == 0 ? small_gmp::mpz_class(3)
                                                : sy.get_num();
    EXPECT_EQ((sn / sm).get_str(10), mpz_class(n / m).get_str(10));
    EXPECT_EQ((sn % sm).get_str(10), mpz_class(n % m).get_str(10));
    EXPECT_EQ(((2000 * sn + sm) / (2 * sm)).get_str(10),
              mpz_class((2000 * n + m) / (2 * m)).get_str(10));
    mpz_class q;
    small_gmp::mpz_class sq;
    mpz_fdiv_q(q.get_mpz_t(), n.get_mpz_t(), m.get_mpz_t());
    small_fdiv_q(sq.get_mpz_t(), sn.get_mpz_t(), sm.get_mpz_t());
    ASSERT_EQ(sq.get_str(10), q.get_str(10));
    EXPECT_EQ(small_gmp::mpz_class(a).get_si(), a);
    EXPECT_EQ(small_gmp::mpz_class(sn.get_str(10)).get_str(10), n.get_str(10));
  }
}

}  // namespace
