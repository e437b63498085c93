// Decimal texts of exact values, rounded by integer arithmetic alone.
#ifndef TICKPLAN_NUMTEXT_DECIMAL_H_
#define TICKPLAN_NUMTEXT_DECIMAL_H_

#include <gmpxx.h>

#include <cstdint>
#include <string>

namespace tickplan {

/// The exact value with `places` decimals, a tie rounded away from zero
/// (up, for a value >= 0); a value that rounds to zero has no minus sign.
std::string decimal_text(const mpq_class& value, int places);

/// `part` / `whole` with `places` decimals, a tie rounded up; `whole` > 0.
std::string ratio_text(uint64_t part, uint64_t whole, int places);

/// The exact value of shortest_text(value), a finite double: 0.15 is
/// 3/20, not the binary fraction nearest it.
mpq_class decimal_value(double value);

}  // namespace tickplan

#endif  // TICKPLAN_NUMTEXT_DECIMAL_H_
