#include "numtext/percent.h"

#include <gtest/gtest.h>

namespace tickplan {
namespace {

struct percent_case {
  double value;
  const char* text;
  const char* field;
};

// Ties round away from zero, judged on the shortest decimal text of the
// double, where printf's own rounding would go to even or follow the
// binary value.
TEST(Percent, RoundsHalfUpOnTheShortestDecimal) {
  const percent_case cases[] = {
      {6.25, "6.3", "   6.3"},
      {18.75, "18.8", "  18.8"},
      {3 * 100.0 / 2000, "0.2", "   0.2"},  // 0.15 is stored a hair below
      {0.05, "0.1", "   0.1"},
      {0.049999, "0.0", "   0.0"},
      {100.0, "100.0", " 100.0"},
      {99.95, "100.0", " 100.0"},
      {9.96, "10.0", "  10.0"},
      {20.0, "20.0", "  20.0"},
      {0.0, "0.0", "   0.0"},
      {1 * 100.0 / 32767, "0.0", "   0.0"},
      {static_cast<double>(1.0000001f) * 100.0, "100.0", " 100.0"},
      {static_cast<double>(0.78f) * 100.0, "78.0", "  78.0"},
      {1234.56, "1234.6", " 1234.6"},
  };
  for (const percent_case& c : cases) {
    EXPECT_EQ(one_decimal(c.value), c.text) << c.value;
    EXPECT_EQ(one_decimal_field(c.value), c.field) << c.value;
  }
}

TEST(Percent, NegativeValuesKeepTheirSignAndNoBlank) {
  EXPECT_EQ(one_decimal(-2.25), "-2.3");
  EXPECT_EQ(one_decimal_field(-2.25), "  -2.3");
}

}  // namespace
}  // namespace tickplan
