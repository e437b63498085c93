#include "numtext/decimal.h"

#include <cstdlib>

#include "numtext/numtext.h"

// Only the part of GMP's C++ interface that web/gmp's stand-in offers is
// used here, since the browser's build compiles this unit too.

namespace tickplan {

namespace {

mpz_class power_of_ten(long exponent) {
  mpz_class power = 1;
  for (long k = 0; k < exponent; ++k) power = power * 10;
  return power;
}

// The digits with a point before the last `places` of them, padded with
// zeros in front so that at least one digit stands before the point.
std::string with_point(std::string digits, int places) {
  if (places == 0) return digits;
  auto need = static_cast<std::size_t>(places) + 1;
  if (digits.size() < need) digits.insert(0, need - digits.size(), '0');
  digits.insert(digits.size() - static_cast<std::size_t>(places), 1, '.');
  return digits;
}

// The whole number that the decimal digits stand for. GMP reads a leading
// 0 as the mark of an octal number, so it goes first.
mpz_class whole_number(const std::string& digits) {
  std::size_t first = digits.find_first_not_of('0');
  return mpz_class(first == std::string::npos ? "0" : digits.substr(first));
}

}  // namespace

// The magnitude is rounded, then signed: floor((2 |p| 10^places + q) / 2q).
std::string decimal_text(const mpq_class& value, int places) {
  mpz_class num = value.get_num();
  const mpz_class& den = value.get_den();
  bool negative = num < 0;
  if (negative) num = -num;
  mpz_class scaled = (2 * num * power_of_ten(places) + den) / (2 * den);
  std::string text = with_point(scaled.get_str(10), places);
  return negative && scaled != 0 ? "-" + text : text;
}

std::string ratio_text(uint64_t part, uint64_t whole, int places) {
  mpq_class ratio(whole_number(std::to_string(part)),
                  whole_number(std::to_string(whole)));
  ratio.canonicalize();
  return decimal_text(ratio, places);
}

// The text is [-]digits[.digits][e[+|-]digits], as std::to_chars writes it.
mpq_class decimal_value(double value) {
  std::string text = shortest_text(value);
  bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  long exponent = e == std::string::npos ? 0 : std::stol(text.substr(e + 1));
  std::size_t point = mantissa.find('.');
  if (point != std::string::npos) {
    exponent -= static_cast<long>(mantissa.size() - point - 1);
    mantissa.erase(point, 1);
  }
  mpz_class digits = whole_number(mantissa);
  if (negative) digits = -digits;
  mpz_class scale = power_of_ten(std::labs(exponent));
  mpq_class q = exponent < 0
                    ? mpq_class(digits, scale)
                    : mpq_class(mpz_class(digits * scale), mpz_class(1));
  q.canonicalize();
  return q;
}

}  // namespace tickplan
