// Decimal texts of exact values, rounded by integer arithmetic alone.
#ifndef TICKPLAN_GEN_DECIMAL_H_
#define TICKPLAN_GEN_DECIMAL_H_

#include <gmpxx.h>

#include <cstdint>
#include <string>

#include "numtext/numtext.h"

namespace tickplan {

/// A non-negative exact value with `places` decimals, a tie rounded up.
std::string decimal_text(const mpq_class& value, int places);

/// `part` / `whole` with `places` decimals, a tie rounded up; `whole` > 0.
std::string ratio_text(uint64_t part, uint64_t whole, int places);

/// The exact value of shortest_text(value), a finite double: 0.15 is
/// 3/20, not the binary fraction nearest it.
mpq_class decimal_value(double value);

}  // namespace tickplan

#endif  // TICKPLAN_GEN_DECIMAL_H_
