#include "numtext/numtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Emscripten's libc++ declares no floating-point to_chars.
#ifndef __EMSCRIPTEN__
#include <charconv>
#define TICKPLAN_FLOAT_TO_CHARS 1
#endif

namespace tickplan {

namespace {

// The decimal digits of a finite, nonzero value's shortest round trip, and
// the power of ten of the first: value = 0.d1d2... * 10^(point).
struct digits {
  bool negative = false;
  std::string figures;  // no leading or trailing zeros
  int point = 0;
};

// Returns the figures and power of a text that printf's %e wrote.
digits parse_scientific(const char* text) {
  digits d;
  const char* at = text;
  if (*at == '-') {
    d.negative = true;
    ++at;
  }
  for (; *at != 'e'; ++at) {
    if (*at != '.') d.figures += *at;
  }
  d.point = std::atoi(at + 1) + 1;
  return d;
}

// Returns the figures one unit in their last place further from zero.
digits next_away_from_zero(digits d) {
  std::size_t i = d.figures.size();
  while (i > 0 && d.figures[i - 1] == '9') d.figures[--i] = '0';
  if (i == 0) {
    d.figures.insert(d.figures.begin(), '1');
    d.figures.pop_back();
    ++d.point;
  } else {
    ++d.figures[i - 1];
  }
  return d;
}

// Whether the figures read back as `value`.
bool reads_back(const digits& d, double value) {
  std::string text =
      (d.negative ? "-0." : "0.") + d.figures + "e" + std::to_string(d.point);
  return std::strtod(text.c_str(), nullptr) == value;
}

// Returns the fewest figures that read back as `value`, and of those the
// nearest. The nearest decimal of a length reads back whenever any of that
// length does, except at a power of two, whose gap to the next double up
// is twice the gap below: there the decimal above may read back when the
// nearer one below does not.
digits shortest_digits(double value) {
  char text[40];
  digits d;
  for (int precision = 0; precision <= 16; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision, value);
    d = parse_scientific(text);
    if (reads_back(d, value)) break;
    digits above = next_away_from_zero(d);
    if (std::fabs(std::strtod(text, nullptr)) < std::fabs(value) &&
        reads_back(above, value)) {
      d = above;
      break;
    }
  }
  while (d.figures.size() > 1 && d.figures.back() == '0') d.figures.pop_back();
  return d;
}

// Returns the figures laid out in fixed notation.
std::string fixed_layout(const digits& d) {
  std::string text = d.negative ? "-" : "";
  int count = static_cast<int>(d.figures.size());
  if (d.point <= 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-d.point), '0');
    text += d.figures;
  } else if (d.point >= count) {
    text += d.figures;
    text.append(static_cast<std::size_t>(d.point - count), '0');
  } else {
    text.append(d.figures, 0, static_cast<std::size_t>(d.point));
    text += '.';
    text.append(d.figures, static_cast<std::size_t>(d.point));
  }
  return text;
}

// Returns the figures in scientific notation, as printf's %e writes the
// exponent: a sign and at least two digits.
std::string scientific_layout(const digits& d) {
  std::string text = d.negative ? "-" : "";
  text += d.figures[0];
  if (d.figures.size() > 1) {
    text += '.';
    text.append(d.figures, 1);
  }
  int exponent = d.point - 1;
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+',
                std::abs(exponent));
  return text + tail;
}

// Returns the text of a zero, an infinity or a NaN, as to_chars writes
// them, or an empty text for every other value.
std::string special_text(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  return "";
}

// Whether fixed notation must show the exact value: from 2^53 up the whole
// number that the double holds is its only fixed text of that length.
bool beyond_exact_integers(double value) {
  return std::fabs(value) >= 9007199254740992.0;
}

}  // namespace

std::string portable_shortest_text(double value) {
  std::string special = special_text(value);
  if (!special.empty()) return special;
  digits d = shortest_digits(value);
  std::string fixed = beyond_exact_integers(value)
                          ? portable_fixed_text(value, 0)
                          : fixed_layout(d);
  std::string scientific = scientific_layout(d);
  return scientific.size() < fixed.size() ? scientific : fixed;
}

std::string portable_shortest_fixed_text(double value) {
  std::string special = special_text(value);
  if (!special.empty()) return special;
  if (beyond_exact_integers(value)) return portable_fixed_text(value, 0);
  return fixed_layout(shortest_digits(value));
}

std::string portable_fixed_text(double value, int places) {
  if (std::isnan(value) || std::isinf(value)) return special_text(value);
  int size = std::snprintf(nullptr, 0, "%.*f", places, value);
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", places, value);
  text.pop_back();
  return text;
}

#ifdef TICKPLAN_FLOAT_TO_CHARS

namespace {

// Returns what to_chars writes with the arguments after the value.
template <typename... Format>
std::string to_chars_text(double value, Format... format) {
  // The longest fixed text of a double: 309 whole digits and 1074 decimals.
  char buffer[1500];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, format...);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

}  // namespace

std::string shortest_text(double value) {
  return to_chars_text(value);
}

std::string shortest_fixed_text(double value) {
  return to_chars_text(value, std::chars_format::fixed);
}

std::string fixed_text(double value, int places) {
  return to_chars_text(value, std::chars_format::fixed, places);
}

#else

std::string shortest_text(double value) {
  return portable_shortest_text(value);
}

std::string shortest_fixed_text(double value) {
  return portable_shortest_fixed_text(value);
}

std::string fixed_text(double value, int places) {
  return portable_fixed_text(value, places);
}

#endif

}  // namespace tickplan
