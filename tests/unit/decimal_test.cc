#include "numtext/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "numtext/numtext.h"
#include "numtext/percent.h"

namespace tickplan {
namespace {

mpq_class ratio(const char* num, const char* den) {
  mpq_class q{mpz_class(num), mpz_class(den)};
  q.canonicalize();
  return q;
}

struct decimal_case {
  mpq_class value;
  int places;
  const char* text;
};

// Exact: a tie goes away from zero, whatever the places, and nothing but
// integer arithmetic touches the value.
TEST(DecimalText, ExactValuesATieAwayFromZero) {
  const decimal_case cases[] = {
      {ratio("1", "16"), 3, "0.063"},
      {ratio("-1", "16"), 3, "-0.063"},
      {ratio("1", "2"), 0, "1"},
      {ratio("-1", "2"), 0, "-1"},
      {ratio("-1", "20"), 1, "-0.1"},
      {ratio("-1", "3000"), 1, "0.0"},  // rounds to zero: no sign
      {ratio("0", "1"), 6, "0.000000"},
      {ratio("7", "1"), 2, "7.00"},
      {ratio("1", "3"), 6, "0.333333"},
      {ratio("2", "3"), 6, "0.666667"},
      {ratio("123456789", "1000"), 2, "123456.79"},
      {ratio("2000000000000000000000000000001", "2"), 0,
       "1000000000000000000000000000001"},
  };
  for (const decimal_case& c : cases)
    EXPECT_EQ(decimal_text(c.value, c.places), c.text)
        << c.value.get_str() << " to " << c.places;
}

TEST(DecimalText, RatiosOfCounts) {
  EXPECT_EQ(ratio_text(0, 7, 6), "0.000000");
  EXPECT_EQ(ratio_text(7, 7, 6), "1.000000");
  EXPECT_EQ(ratio_text(1, 3, 6), "0.333333");
  EXPECT_EQ(ratio_text(1, 2000000, 6), "0.000001");
  EXPECT_EQ(ratio_text(UINT64_MAX, 1, 0), "18446744073709551615");
  EXPECT_EQ(ratio_text(UINT64_MAX - 1, UINT64_MAX, 6), "1.000000");
}

TEST(DecimalText, DecimalValueIsTheNumberAsWritten) {
  EXPECT_EQ(decimal_value(0.15), mpq_class(3, 20));
  EXPECT_EQ(decimal_value(-0.15), mpq_class(-3, 20));
  EXPECT_EQ(decimal_value(0.005), mpq_class(1, 200));
  EXPECT_EQ(decimal_value(12), mpq_class(12));
  EXPECT_EQ(decimal_value(0), mpq_class(0));
  EXPECT_EQ(decimal_value(1e-7), mpq_class(1, 10000000));
  EXPECT_EQ(decimal_value(2.5e10), mpq_class(25000000000));
}

// The three roundings differ by design on the same number: to_chars
// rounds the binary double (0.15 is stored below it, 0.25 is a tie kept
// even), tickplan's percentages round its shortest decimal half up, and
// the exact texts round the fraction itself.
TEST(DecimalText, TheThreeRoundingsSideBySide) {
  EXPECT_EQ(fixed_text(0.15, 1), "0.1");
  EXPECT_EQ(one_decimal(0.15), "0.2");
  EXPECT_EQ(decimal_text(mpq_class(3, 20), 1), "0.2");
  EXPECT_EQ(fixed_text(0.25, 1), "0.2");
  EXPECT_EQ(one_decimal(0.25), "0.3");
  EXPECT_EQ(decimal_text(mpq_class(1, 4), 1), "0.3");
  EXPECT_EQ(one_decimal(-0.04), "-0.0");  // tickplan's bytes keep the sign
  EXPECT_EQ(decimal_text(mpq_class(-1, 25), 1), "0.0");
}

}  // namespace
}  // namespace tickplan
