// Whole-tick arithmetic that notices when a sum or a product leaves its
// type: 64 bits on the fast path, 128 bits where 64 overflow.
#ifndef TICKPLAN_MODELANALYSIS_CHECKED_H_
#define TICKPLAN_MODELANALYSIS_CHECKED_H_

#include <cstdint>
#include <limits>
#include <type_traits>

namespace tickplan {

// __extension__ keeps -Wpedantic quiet: the type is the compilers' own.
/// The wide integer of the slow path.
__extension__ typedef __int128 int128;
/// Its unsigned twin.
__extension__ typedef unsigned __int128 uint128;

/// The largest value of `Int` (int64_t or int128).
template <class Int>
constexpr Int max_of() {
  if constexpr (std::is_same_v<Int, int128>) {
    return static_cast<int128>(~static_cast<uint128>(0) >> 1);
  } else {
    return std::numeric_limits<Int>::max();
  }
}

// REQUIRES: a, b >= 0.
/// a + b into `out`; false when it passes the type.
template <class Int>
bool checked_add(Int a, Int b, Int& out) {
  if (a > max_of<Int>() - b) return false;
  out = a + b;
  return true;
}

// REQUIRES: a, b >= 0. The 128-bit check divides instead of calling the
// runtime's overflow helper, which clang's runtime has and libgcc lacks.
/// a * b into `out`; false when it passes the type.
template <class Int>
bool checked_mul(Int a, Int b, Int& out) {
  if constexpr (std::is_same_v<Int, int64_t>) {
    return !__builtin_mul_overflow(a, b, &out);
  } else {
    if (b != 0 && a > max_of<Int>() / b) return false;
    out = a * b;
    return true;
  }
}

// REQUIRES: x >= 0, y >= 1.
/// ceil(x / y).
template <class Int>
Int ceil_div(Int x, Int y) {
  Int q = x / y;
  return q * y == x ? q : q + 1;
}

}  // namespace tickplan

#endif  // TICKPLAN_MODELANALYSIS_CHECKED_H_
