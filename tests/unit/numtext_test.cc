// The portable path of the number texts must give to_chars's bytes, for the
// WebAssembly build prints through it.
#include "numtext/numtext.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace tickplan {
namespace {

// Values of every kind: raw bit patterns, ratios of small whole numbers
// such as utilisations and coordinates, powers of two and of ten with their
// neighbours, and the special values.
std::vector<double> sample_values() {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.5,
                                0.1,
                                0.15,
                                6.25,
                                1e23,
                                5e-324,
                                1.7976931348623157e308,
                                9007199254740992.0,
                                9007199254740993.0,
                                123456789012345680.0,
                                INFINITY,
                                -INFINITY};
  // The seed is fixed, so every run draws the same bit patterns and a failure can be repeated.
  std::mt19937_64 bits(2024);
  for (int i = 0; i < 5000; ++i) {
    // Any 64 bits form a double, so this reaches subnormals and extreme exponents too. NaN
    // patterns are dropped, so slightly fewer than 5000 values may be added.
    double value = std::bit_cast<double>(bits());
    if (!std::isnan(value)) values.push_back(value);
  }
  for (int num = -300; num <= 3000; num += 13) {
    for (int den = 1; den <= 97; den += 3)
      values.push_back(static_cast<double>(num) / den);
  }
  // 2^-1074 is the smallest subnormal and 2^1023 the largest finite power of two, so ldexp is
  // exact throughout.
  for (int e = -1074; e <= 1023; ++e) {
    double p = std::ldexp(1.0, e);
    // In the normal range the gap below a power of two is half the gap above it, which makes the
    // shortest digits harder to find. For 2^-1074 the lower neighbour is 0.
    values.insert(values.end(),
                  {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)});
  }
  for (int e = -320; e <= 308; ++e) {
    double p = std::pow(10.0, e);
    // At e = 308 the product 3 * p exceeds the largest double and becomes infinity, which is still
    // a valid sample.
    values.insert(values.end(), {p, 3 * p, std::nextafter(p, 0.0),
                                 std::nextafter(p, INFINITY)});
  }
  return values;
}

TEST(NumberText, PortablePathGivesTheBytesOfToChars) {
  int wrong = 0;
  for (double value : sample_values()) {
    if (portable_shortest_text(value) != shortest_text(value)) {
      ADD_FAILURE() << "shortest " << shortest_text(value) << " gave "
                    << portable_shortest_text(value);
      ++wrong;
    }
    if (portable_shortest_fixed_text(value) != shortest_fixed_text(value)) {
      ADD_FAILURE() << "shortest fixed " << shortest_fixed_text(value)
                    << " gave " << portable_shortest_fixed_text(value);
      ++wrong;
    }
    for (int places : {0, 1, 2, 6}) {
      if (portable_fixed_text(value, places) != fixed_text(value, places)) {
        ADD_FAILURE() << "fixed " << places << " " << fixed_text(value, places)
                      << " gave " << portable_fixed_text(value, places);
        ++wrong;
      }
    }
    // One value can add up to six differences, two shortest forms and four fixed ones, so the
    // count may pass 20 before this check ends the test.
    ASSERT_LT(wrong, 20) << "stopped after 20 differences";
  }
}

}  // namespace
}  // namespace tickplan
