// One draw of a set's numbers: shares by UUniFast-Discard, periods, and
// execution times brought within the tolerance of the target.
#ifndef TICKPLAN_GEN_DRAW_H_
#define TICKPLAN_GEN_DRAW_H_

#include <gmpxx.h>

#include <cstdint>
#include <vector>

#include "gen/generate.h"
#include "gen/random.h"

namespace tickplan {

/// What every draw of one set's options needs, worked out once.
struct draw_plan {
  int n = 0;
  double target = 0;  ///< the utilisation asked for
  double tolerance = 0;
  mpq_class exact_target;  ///< the target as the decimal it was written as
  mpq_class exact_tolerance;
  bool at_most = false;  ///< the window ends at the target
  period_range periods{};
  period_spread spread = period_spread::log_uniform;
  std::vector<int> divisors;  ///< with a hyperperiod: the periods allowed
};

/// The plan of the draws for `options`.
draw_plan plan_draws(const gen_options& options);

/// One draw and what became of it.
struct set_draw {
  bool shares_found = false;  ///< false when UUniFast-Discard gave up
  bool within = false;        ///< the exact utilisation is within the tolerance
  std::vector<double> shares;
  std::vector<int> periods;
  std::vector<int> exec;   ///< execution times, 1 to the period
  mpq_class utilisation;   ///< exact, when within
  uint64_t discarded = 0;  ///< UUniFast vectors with a share above 1
};

/// Draws the shares, then the periods, from `random`, rounds each share
/// times its period to whole ticks (at least 1), then moves execution times
/// one tick at a time toward the target while a move brings the set nearer
/// it: down on the task furthest above its share, up on the one furthest
/// below it, and, when the window ends at the target, down until the set
/// is not above it. The draw is within when the set then lies within the
/// tolerance of the target (and not above it, for such a window).
set_draw draw_set(const draw_plan& plan, random_source& random);

}  // namespace tickplan

#endif  // TICKPLAN_GEN_DRAW_H_
