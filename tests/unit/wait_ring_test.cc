#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "policies/waiting.h"

namespace tickplan {
namespace {

// The ranks of the ring from the least key on, checked against the links
// back.
std::vector<std::size_t> Walk(const wait_ring& ring) {
  std::vector<std::size_t> ranks;
  std::size_t back = WAIT_RING;
  for (std::size_t r = ring.next[WAIT_RING]; r != WAIT_RING; r = ring.next[r]) {
    EXPECT_EQ(ring.prev[r], back);
    back = r;
    ranks.push_back(r);
    if (ranks.size() > MAX_TASKS) break;
  }
  EXPECT_EQ(ring.prev[WAIT_RING], back);
  return ranks;
}

struct ring_case {
  const char* what;
  std::vector<std::pair<std::size_t, int32_t>> inserts;  // rank, key
  std::vector<std::size_t> removes;
};

// After any mix of insertions (last, first, between) and removals the ring
// holds exactly the ranks left, in ascending key order, with the least first.
TEST(WaitRing, KeepsKeyOrderThroughInsertsAndRemovals) {
  const ring_case cases[] = {
      {"ascending, each goes last", {{0, 10}, {1, 20}, {2, 30}, {3, 40}}, {}},
      {"descending, each goes first", {{3, 40}, {2, 30}, {1, 20}, {0, 10}}, {}},
      {"between", {{0, 10}, {1, 50}, {2, 30}, {3, 20}, {4, 40}}, {}},
      {"remove first, middle and last",
       {{0, 10}, {1, 20}, {2, 30}, {3, 40}, {4, 50}},
       {0, 2, 4}},
      {"remove all", {{5, 7}, {6, 3}}, {5, 6}},
      {"negative keys", {{0, -5}, {1, -64}, {2, 0}}, {}},
      {"all ranks",
       {{23, 23}, {0, 0}, {12, 12}, {1, 1}, {22, 22}, {11, 11}},
       {12}},
  };
  for (const ring_case& c : cases) {
    SCOPED_TRACE(c.what);
    wait_ring ring{};
    wait_clear(ring);
    EXPECT_EQ(wait_least(ring), INT32_MAX);
    std::vector<std::pair<int32_t, std::size_t>> expected;
    for (auto [rank, key] : c.inserts) {
      wait_insert(ring, rank, key);
      expected.emplace_back(key, rank);
    }
    for (std::size_t rank : c.removes) {
      wait_remove(ring, rank);
      std::erase_if(expected,
                    [rank](const auto& e) { return e.second == rank; });
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::size_t> ranks;
    for (const auto& e : expected) ranks.push_back(e.second);
    EXPECT_EQ(Walk(ring), ranks);
    EXPECT_EQ(wait_least(ring),
              expected.empty() ? INT32_MAX : expected.front().first);
  }
}

// A rank taken out and filed again under a new key moves to its new place,
// as a waiting task released anew does.
TEST(WaitRing, RefiledRankMoves) {
  wait_ring ring{};
  wait_clear(ring);
  for (std::size_t r = 0; r < 4; ++r)
    wait_insert(ring, r, static_cast<int32_t>(10 * r));
  wait_remove(ring, 0);
  wait_insert(ring, 0, 35);
  EXPECT_EQ(Walk(ring), (std::vector<std::size_t>{1, 2, 3, 0}));
  wait_remove(ring, 3);
  wait_insert(ring, 3, 5);
  EXPECT_EQ(Walk(ring), (std::vector<std::size_t>{3, 1, 2, 0}));
  EXPECT_EQ(wait_least(ring), 5);
}

}  // namespace
}  // namespace tickplan
