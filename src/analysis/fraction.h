// Exact rational numbers of any size, always in lowest terms.
#ifndef TICKPLAN_ANALYSIS_FRACTION_H_
#define TICKPLAN_ANALYSIS_FRACTION_H_

#include <gmpxx.h>

#include <compare>
#include <cstdint>
#include <memory>
#include <string>

namespace tickplan {

/// A reduced fraction of any size. While its numerator and denominator fit
/// 64 bits it holds them as machine integers, and every operation on two
/// such values is done in them, its overflow checked; a result that leaves
/// them, and everything done with it after, goes through GMP. Either way
/// the value is exact.
class fraction {
 public:
  /// Zero.
  fraction() = default;
  /// The whole number `value`.
  fraction(int64_t value);  // NOLINT: a whole number is a fraction
  /// `numerator` / `denominator`, reduced; the denominator must not be 0.
  fraction(int64_t numerator, int64_t denominator);
  /// The exact value, reduced.
  explicit fraction(const mpq_class& value);

  fraction(const fraction& other);
  fraction(fraction&& other) noexcept = default;
  fraction& operator=(const fraction& other);
  fraction& operator=(fraction&& other) noexcept = default;
  ~fraction() = default;

  fraction& operator+=(const fraction& other);
  fraction& operator-=(const fraction& other);
  fraction& operator*=(const fraction& other);

  friend fraction operator+(fraction a, const fraction& b) { return a += b; }
  friend fraction operator-(fraction a, const fraction& b) { return a -= b; }
  friend fraction operator*(fraction a, const fraction& b) { return a *= b; }
  friend bool operator==(const fraction& a, const fraction& b);
  friend std::strong_ordering operator<=>(const fraction& a, const fraction& b);

  /// The exact value, for arithmetic that this class does not offer.
  mpq_class value() const;
  /// The largest whole number at most this value times `times`.
  int64_t floor_times(int64_t times) const;

 private:
  /// Takes the value into GMP's form.
  void make_big();

  /// The value while `big_` is empty: reduced, the denominator above 0.
  int64_t num_ = 0;
  int64_t den_ = 1;
  /// The value once it left the machine integers.
  std::unique_ptr<mpq_class> big_;
};

/// "p/q" in lowest terms, always with the slash: one is "1/1".
std::string to_string(const fraction& value);

/// The value times 100 with one decimal, exactly, as decimal_text rounds:
/// 1/16 gives "6.3".
std::string percent_text(const fraction& value);

}  // namespace tickplan

#endif  // TICKPLAN_ANALYSIS_FRACTION_H_
