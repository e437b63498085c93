// Task utilisations drawn uniformly from all vectors with a given sum.
#ifndef TICKPLAN_GEN_UUNIFAST_H_
#define TICKPLAN_GEN_UUNIFAST_H_

#include <optional>
#include <vector>

#include "gen/random.h"

namespace tickplan {

/// Draws so many vectors at most before giving up on a set.
inline constexpr int MAX_UUNIFAST_DRAWS = 1000000;

/// `n` shares that sum to `total`, uniformly distributed over all such
/// vectors of non-negative shares (UUniFast, Bini and Buttazzo 2005).
std::vector<double> uunifast(int n, double total, random_source& random);

/// What UUniFast-Discard drew.
struct uunifast_draw {
  std::optional<std::vector<double>> shares;  ///< none after the last draw
  int discarded = 0;                          ///< vectors with a share above 1
};

/// UUniFast vectors drawn until one has every share at most 1, which is
/// then uniform over those vectors; at most `max_draws` of them.
uunifast_draw uunifast_discard(int n, double total, random_source& random,
                               int max_draws = MAX_UUNIFAST_DRAWS);

}  // namespace tickplan

#endif  // TICKPLAN_GEN_UUNIFAST_H_
