// tickplan's percentages with one decimal: the shortest decimal text of a
// double, rounded half up.
#ifndef TICKPLAN_NUMTEXT_PERCENT_H_
#define TICKPLAN_NUMTEXT_PERCENT_H_

#include <string>

namespace tickplan {

/// The value with one decimal, as "%.1f" would print it but with a tie
/// rounded away from zero: the shortest decimal text that reads back as the
/// value is what gets rounded, so 6.25 gives "6.3" and 0.15 gives "0.2".
std::string one_decimal(double value);

/// The value as "% 6.1f" would lay it out: a blank in front of a value that
/// is not negative, right-aligned in 6 columns, rounded as `one_decimal`.
std::string one_decimal_field(double value);

}  // namespace tickplan

#endif  // TICKPLAN_NUMTEXT_PERCENT_H_
