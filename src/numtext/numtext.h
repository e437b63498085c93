// Doubles as decimal text, the same bytes on every target: std::to_chars
// where the C++ library has it for floating point, and a path through
// snprintf and strtod that gives the same bytes where it does not (the
// WebAssembly build's libc++).
//
// The module's number texts round in three ways, each for its readers;
// they give different bytes for the same number (0.15 to one decimal is
// "0.1", "0.2", "0.2"), so they stay three:
//   fixed_text (here): the binary double to nearest, a tie to even, as
//     to_chars does; the pictures' coordinates and the generator's
//     shortened target in a set's name.
//   decimal_text (numtext/decimal.h): an exact fraction, a tie away from
//     zero; the analysis's percentages, the generator's and the sweep's
//     utilisations and rates, figures that a paper quotes exactly.
//   one_decimal (numtext/percent.h): the shortest decimal of a double, a
//     tie away from zero; tickplan's own percentages, whose bytes are fixed.
#ifndef TICKPLAN_NUMTEXT_NUMTEXT_H_
#define TICKPLAN_NUMTEXT_NUMTEXT_H_

#include <string>

namespace tickplan {

/// The shortest text that reads back as `value`, in fixed or scientific
/// notation, whichever is shorter: std::to_chars(value).
std::string shortest_text(double value);
/// The shortest text in fixed notation that reads back as `value`:
/// std::to_chars(value, chars_format::fixed).
std::string shortest_fixed_text(double value);
/// `value` rounded to `places` decimals in fixed notation:
/// std::to_chars(value, chars_format::fixed, places).
std::string fixed_text(double value, int places);

/// The same three through snprintf and strtod only, which every C library
/// has; the functions above use these where std::to_chars is missing.
std::string portable_shortest_text(double value);
/// As shortest_fixed_text, through snprintf and strtod.
std::string portable_shortest_fixed_text(double value);
/// As fixed_text, through snprintf.
std::string portable_fixed_text(double value, int places);

}  // namespace tickplan

#endif  // TICKPLAN_NUMTEXT_NUMTEXT_H_
