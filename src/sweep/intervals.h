// How long a simulation must run for "no deadline missed" to decide a
// policy's verdict on a synchronous periodic set, and whether a set's
// MAXTIME reaches it. The README proves each interval.
#ifndef TICKPLAN_SWEEP_INTERVALS_H_
#define TICKPLAN_SWEEP_INTERVALS_H_

#include <optional>

#include "taskset/task_set.h"

namespace tickplan {

/// Which ticks of a run decide a policy's verdict when no deadline is
/// missed in them.
enum class decisive_run {
  hyperperiod,     ///< [0, H]: the state at H is the state at 0
  longest_period,  ///< [0, largest T]: every task's first job, the
                   ///< critical instant of fixed priorities (RM)
  busy_period,     ///< the first busy period, or [0, H] without one (EDF)
};

/// The interval of the policy of the letter: RM the longest period, EDF
/// the synchronous busy period, any other policy (LLF, MUF and any new
/// one) the hyperperiod, for want of a proof of a shorter one.
decisive_run decisive_run_of(char policy);

/// What a set's MAXTIME reaches.
struct run_reach {
  bool hyperperiod = false;     ///< MAXTIME >= H
  bool longest_period = false;  ///< MAXTIME >= the largest period
  bool busy_period = false;     ///< the first busy period ends by MAXTIME
};

/// The end of the set's first busy period (the least L > 0 with L =
/// sum of ceil(L / T) x C over its tasks) when it is at most `limit`;
/// none when it lies beyond (as it does, without end, when the
/// utilisation exceeds 1).
std::optional<int> busy_period_end(const task_set& set, int limit);

/// What the set's MAXTIME reaches, its run to H taken from
/// `covers_hyperperiod`.
run_reach reach_of(const task_set& set, bool covers_hyperperiod);

/// Whether a run of the policy with no miss up to MAXTIME decides it.
bool decides(const run_reach& reach, decisive_run interval);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_INTERVALS_H_
