// The part of GMP's C++ interface that the analysis's fractions use, for
// the WebAssembly build, where Debian has no GMP: whole numbers of any
// size as 32-bit limbs, and fractions of them. Plain schoolbook
// arithmetic; the analysis's numbers are a few limbs long.
#ifndef TICKPLAN_WEB_GMP_SMALL_GMP_H_
#define TICKPLAN_WEB_GMP_SMALL_GMP_H_

#include <cstdint>
#include <string>
#include <vector>

namespace small_gmp {

/// A signed whole number of any size, as GMP's mpz_class.
class mpz_class {
 public:
  /// Zero.
  mpz_class() = default;
  /// The value.
  mpz_class(long value);  // NOLINT: GMP converts from long implicitly too
  /// The number the decimal digits (a minus sign first, if any) stand for.
  explicit mpz_class(const std::string& digits);

  /// The digits in base 10 (the only base offered), a minus sign first.
  std::string get_str(int base = 10) const;
  /// The value as a long; it must fit.
  long get_si() const;
  /// Itself, where GMP's C functions take an mpz_t.
  mpz_class* get_mpz_t() { return this; }
  const mpz_class* get_mpz_t() const { return this; }

  friend mpz_class operator+(const mpz_class& a, const mpz_class& b);
  friend mpz_class operator-(const mpz_class& a, const mpz_class& b);
  friend mpz_class operator*(const mpz_class& a, const mpz_class& b);
  /// The quotient truncated toward zero, as GMP's operator/.
  friend mpz_class operator/(const mpz_class& a, const mpz_class& b);
  /// The remainder of that division, with the sign of `a`.
  friend mpz_class operator%(const mpz_class& a, const mpz_class& b);
  friend mpz_class operator-(const mpz_class& a);
  /// Negative, zero or positive as a is below, equal to or above b.
  friend int cmp(const mpz_class& a, const mpz_class& b);
  friend bool operator<(const mpz_class& a, const mpz_class& b) {
    return cmp(a, b) < 0;
  }
  friend bool operator==(const mpz_class& a, const mpz_class& b) {
    return cmp(a, b) == 0;
  }
  friend bool operator!=(const mpz_class& a, const mpz_class& b) {
    return cmp(a, b) != 0;
  }

  /// The greatest common divisor of the magnitudes; gcd(0, 0) is 0.
  friend mpz_class gcd(const mpz_class& a, const mpz_class& b);

 private:
  bool negative_ = false;  // never set for zero
  std::vector<uint32_t>
      limbs_;  // least significant first, no leading zero limb
};

/// A fraction of whole numbers, as GMP's mpq_class: in lowest terms with a
/// positive denominator once canonicalized, and after every operation.
class mpq_class {
 public:
  /// Zero.
  mpq_class() = default;
  /// The whole number.
  explicit mpq_class(const mpz_class& whole);
  /// numerator / denominator as given; call canonicalize() to reduce it.
  mpq_class(const mpz_class& numerator, const mpz_class& denominator);

  /// Reduces to lowest terms with a positive denominator.
  void canonicalize();
  const mpz_class& get_num() const { return num_; }
  const mpz_class& get_den() const { return den_; }
  const mpz_class* get_den_mpz_t() const { return &den_; }

  mpq_class& operator+=(const mpq_class& other);
  mpq_class& operator-=(const mpq_class& other);
  mpq_class& operator*=(const mpq_class& other);
  /// Negative, zero or positive as a is below, equal to or above b.
  friend int cmp(const mpq_class& a, const mpq_class& b);
  /// The whole number divided by the fraction, reduced; b not zero.
  friend mpq_class operator/(long a, const mpq_class& b);

 private:
  mpz_class num_;
  mpz_class den_ = 1;
};

// The comparisons, visible outside their classes too, as GMP's are.
int cmp(const mpz_class& a, const mpz_class& b);
int cmp(const mpq_class& a, const mpq_class& b);

/// The quotient n / d rounded toward minus infinity, as GMP's mpz_fdiv_q.
void mpz_fdiv_q(mpz_class* quotient, const mpz_class* n, const mpz_class* d);

}  // namespace small_gmp

#endif  // TICKPLAN_WEB_GMP_SMALL_GMP_H_
