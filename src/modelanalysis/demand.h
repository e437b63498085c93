// EDF's processor-demand test for a synchronous set with any deadlines:
// the demand of the jobs with both release and deadline in [0, t], with
// release jitter, plus a blocking term, against t at every absolute
// deadline up to a bound; decided by Zhang and Burns's Quick Processor-
// demand Analysis (QPA), or by the plain walk over every deadline.
#ifndef TICKPLAN_MODELANALYSIS_DEMAND_H_
#define TICKPLAN_MODELANALYSIS_DEMAND_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "modelanalysis/checked.h"
#include "modelanalysis/rt_task.h"

namespace tickplan {

/// How to analyse.
struct demand_options {
  /// Non-preemptive EDF: at t also the longest job whose deadline falls
  /// after t, less the tick it has run (George, Rivierre and Spuri).
  bool non_preemptive = false;
  /// The verdict alone: no search for the first failure.
  bool verdict_only = false;
};

/// The demand function h(t) = dbf(t) + the blocking at t, and the
/// absolute deadlines of the synchronous pattern.
class demand_function {
 public:
  demand_function(const std::vector<rt_task>& tasks, demand_options options);

  /// The demand of the jobs with deadlines at most t (t >= 0).
  int128 demand(int64_t t) const;
  /// The blocking term at t: the largest B_i of a task with D_i - J_i <= t,
  /// and not preemptive the largest C_k - 1 with D_k > t + 1.
  int64_t blocking(int64_t t) const;
  /// demand(t) + blocking(t).
  int128 load(int64_t t) const { return demand(t) + blocking(t); }
  /// The latest absolute deadline at most x, if any.
  std::optional<int64_t> deadline_at_most(int64_t x) const;
  /// The earliest absolute deadline (the least D - J).
  int64_t first_deadline() const { return first_; }
  /// The ticks at which the blocking may fall (D_k - 1), sorted, with 0.
  const std::vector<int64_t>& segment_starts() const { return starts_; }
  /// The largest blocking term at any t.
  int64_t largest_blocking() const;

 private:
  const std::vector<rt_task>& tasks_;
  int64_t first_ = 0;
  /// (D_i - J_i, the largest B so far) in deadline order: the blocking of
  /// the tasks due by t.
  std::vector<std::pair<int64_t, int64_t>> due_blocking_;
  /// (D_k - 1, the largest C_k - 1 from here on) in order of D_k.
  std::vector<std::pair<int64_t, int64_t>> later_blocking_;
  std::vector<int64_t> starts_;
};

/// h(t) at a deadline t, or its ceiling where h is not whole.
using load_function = std::function<int128(int64_t)>;

/// QPA over the deadlines in [0, bound] of the function `load`, which
/// must not decrease between the segment starts of `h`: the failing
/// deadline (load(t) > t) it meets, if any; `points` counts the values
/// taken.
std::optional<int64_t> quick_search(const demand_function& h,
                                    const load_function& load, int64_t bound,
                                    int64_t& points);

/// Where the demand passes the time.
struct demand_failure {
  int64_t t = 0;       ///< the deadline
  int128 demand = 0;   ///< dbf(t) + the blocking at t
  bool first = false;  ///< the first such deadline, searched from 0
  /// Per task with a deadline at most t (file order): how many of its
  /// jobs are due by t.
  std::vector<std::pair<std::size_t, int64_t>> due;
};

/// The answer for a set.
struct demand_analysis {
  std::optional<bool> schedulable;  ///< none when not decided
  /// "utilisation", "processor demand", or "" when not decided.
  std::string decided_by;
  std::optional<int64_t> bound;  ///< L, the last deadline checked
  /// How L was found: "busy period", "Zhang and Burns's La",
  /// "hyperperiod plus the longest deadline".
  std::string bound_by;
  int64_t points_checked = 0;  ///< values of h evaluated
  std::optional<demand_failure> failure;
  std::string reason;  ///< not decided: why
};

/// QPA on the set.
demand_analysis edf_demand(const std::vector<rt_task>& tasks,
                           demand_options options);

/// The plain test: every absolute deadline up to the same bound, from 0 up,
/// stopping at the first failure or after `limit` points (then not
/// decided).
demand_analysis edf_demand_plain(const std::vector<rt_task>& tasks,
                                 demand_options options,
                                 int64_t limit = INT64_MAX);

}  // namespace tickplan

#endif  // TICKPLAN_MODELANALYSIS_DEMAND_H_
