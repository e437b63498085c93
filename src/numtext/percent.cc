/*
 * Rounds the digits of the decimal text, not the binary double; the field form only pads that
 * result.
 */
#include "numtext/percent.h"

#include "numtext/numtext.h"

namespace tickplan {

std::string one_decimal(double value) {
  std::string shortest = shortest_fixed_text(value);

  bool negative = !shortest.empty() && shortest[0] == '-';
  if (negative) shortest.erase(0, 1);
  std::size_t point = shortest.find('.');
  std::string whole = shortest.substr(0, point);
  std::string fraction =
      point == std::string::npos ? "" : shortest.substr(point + 1);
  // Guarantees the two digits read below; later ones are cut, so 0.149 gives 0.1.
  fraction.resize(2, '0');

  // Keep one decimal; the second decides the rounding, half up.
  std::string kept = whole + fraction[0];
  // Nines carry left: 9.96 has kept 99, which becomes 00, then 100, giving 10.0.
  if (fraction[1] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[i - 1];
    }
  }
  std::string result = kept.substr(0, kept.size() - 1) + "." + kept.back();
  return negative ? "-" + result : result;
}

std::string one_decimal_field(double value) {
  std::string text = one_decimal(value);
  if (text[0] != '-') text.insert(text.begin(), ' ');
  // Wider text stays whole; without the test the unsigned subtraction would wrap.
  if (text.size() < 6) text.insert(text.begin(), 6 - text.size(), ' ');
  return text;
}

}  // namespace tickplan
