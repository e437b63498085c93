// Which targets the generator can reach with a set's options, checked
// before any set is made.
#ifndef TICKPLAN_GEN_REACH_H_
#define TICKPLAN_GEN_REACH_H_

#include <string>

#include "gen/generate.h"

namespace tickplan {

/// UUniFast-Discard is asked for no target where fewer than one vector in
/// this many has every share at most 1.
inline constexpr double UUNIFAST_MIN_ACCEPTANCE = 1e-3;

/// Trial draws made at most for a target before any set: PROBE_WITHIN of
/// them must come within the tolerance, so that a set needs about a
/// thousand draws at worst.
inline constexpr int PROBE_DRAWS = 4096;

/// Trial draws within the tolerance that show a target within reach.
inline constexpr int PROBE_WITHIN = 4;

/// The share of UUniFast vectors of `n` shares summing to `total` (0 to n)
/// that have every share at most 1.
double uunifast_acceptance(int n, double total);

/// The largest target, in thousandths, that UUniFast-Discard reaches for
/// `n` tasks: where at least UUNIFAST_MIN_ACCEPTANCE of its vectors fit.
double uunifast_limit(int n);

/// Empty when sets of `options` can be made at its utilisation within its
/// tolerance; otherwise why not, as one line starting with `label` and the
/// target ("-u 3 with 3 tasks is out of reach: ..."), naming the least and
/// the greatest utilisation reachable and, where one does, a --periods
/// range that reaches it. Trial draws come from a fixed stream, so the
/// answer depends on the options alone, not on the seed.
std::string point_refusal(const gen_options& options, const char* label);

}  // namespace tickplan

#endif  // TICKPLAN_GEN_REACH_H_
