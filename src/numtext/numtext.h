// Doubles as decimal text, the same bytes on every target: std::to_chars
// where the C++ library has it for floating point, and a path through
// snprintf and strtod that gives the same bytes where it does not (the
// WebAssembly build's libc++).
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
