#include "taskset/hyperperiod.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace tickplan {
namespace {

struct hyperperiod_case {
  std::vector<int> periods;
  int64_t limit;
  std::optional<int64_t> expected;
};

// The least common multiple, refused past the limit and past 2^63 - 1
// without wrapping, whichever period takes it over.
TEST(Hyperperiod, LeastCommonMultipleWithinTheLimit) {
  constexpr int64_t top = INT64_MAX;
  const hyperperiod_case cases[] = {
      {{}, top, 1},
      {{7}, top, 7},
      {{4, 6}, top, 12},
      {{2, 4, 8}, top, 8},
      {{9, 10, 7, 11}, top, 6930},  // co-prime: the product
      {{6, 10, 15}, top, 30},
      {{4, 6}, 12, 12},  // the limit itself is kept
      {{4, 6}, 11, std::nullopt},
      {{32749, 32719, 32717}, top, int64_t{32749} * 32719 * 32717},
      {{32749, 32719, 32717, 32713},
       top,
       int64_t{32749} * 32719 * 32717 * 32713},
      {{32749, 32719, 32717, 32713, 32707}, top, std::nullopt},
      {{49, 73, 127, 337, 92737, 649657}, top, top},  // 2^63 - 1 exactly
      {{49, 73, 127, 337, 92737, 649657, 2}, top, std::nullopt},
      {{2, 49, 73, 127, 337, 92737, 649657}, top, std::nullopt},
  };
  for (const hyperperiod_case& c : cases) {
    EXPECT_EQ(hyperperiod(c.periods, c.limit), c.expected)
        << c.periods.size() << " periods, limit " << c.limit;
  }
}

}  // namespace
}  // namespace tickplan
