#include "gen/decimal.h"

namespace tickplan {

namespace {

// The digits with a point before the last `places` of them, padded with
// zeros in front so that at least one digit stands before the point.
std::string with_point(std::string digits, int places) {
  if (places == 0) return digits;
  auto need = static_cast<std::size_t>(places) + 1;
  if (digits.size() < need) digits.insert(0, need - digits.size(), '0');
  digits.insert(digits.size() - static_cast<std::size_t>(places), 1, '.');
  return digits;
}

}  // namespace

std::string decimal_text(const mpq_class& q, int places) {
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(places));
  // floor((2 * num * scale + den) / (2 * den)): half up for a value >= 0.
  mpz_class twice = 2 * q.get_num() * scale + q.get_den();
  mpz_class scaled;
  mpz_fdiv_q(scaled.get_mpz_t(), twice.get_mpz_t(),
             mpz_class(2 * q.get_den()).get_mpz_t());
  return with_point(scaled.get_str(), places);
}

std::string ratio_text(uint64_t part, uint64_t whole, int places) {
  mpq_class ratio(static_cast<unsigned long>(part),
                  static_cast<unsigned long>(whole));
  ratio.canonicalize();
  return decimal_text(ratio, places);
}

// The text is [-]digits[.digits][e[+|-]digits], as std::to_chars writes it.
mpq_class decimal_value(double value) {
  std::string text = shortest_text(value);
  std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  long exponent = e == std::string::npos ? 0 : std::stol(text.substr(e + 1));
  std::size_t point = mantissa.find('.');
  if (point != std::string::npos) {
    exponent -= static_cast<long>(mantissa.size() - point - 1);
    mantissa.erase(point, 1);
  }
  mpq_class q(mpz_class(mantissa, 10));
  mpz_class scale;
  mpz_ui_pow_ui(
      scale.get_mpz_t(), 10,
      static_cast<unsigned long>(exponent < 0 ? -exponent : exponent));
  if (exponent < 0)
    q /= scale;
  else
    q *= scale;
  q.canonicalize();
  return q;
}

}  // namespace tickplan
