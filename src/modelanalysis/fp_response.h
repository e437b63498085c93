// Worst-case response times under fixed priorities, preemptive or not,
// with release jitter, blocking and deadlines on either side of the
// period: the recurrence over the jobs of the level-i busy period.
#ifndef TICKPLAN_MODELANALYSIS_FP_RESPONSE_H_
#define TICKPLAN_MODELANALYSIS_FP_RESPONSE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modelanalysis/rt_task.h"

namespace tickplan {

/// Most recurrence steps, over every job, for one task.
inline constexpr int64_t FP_STEP_LIMIT = 1000000;
/// Most jobs of one busy period examined for one task.
inline constexpr int64_t FP_JOB_LIMIT = 100000;

/// How the search for a task's worst response time ended.
enum class response_status : int8_t {
  bounded,    ///< every job of the busy period examined
  unbounded,  ///< the busy period or a job's recurrence never ends
  stopped,    ///< a step or job limit was reached first
};

/// What the analysis found for one task.
struct task_response {
  response_status status = response_status::bounded;
  /// The worst response time from a job's arrival (w + J - qT, plus C
  /// when not preemptive), when known; past D for a task that misses.
  std::optional<int64_t> value;
  int64_t worst_job = 0;  ///< which job of the busy period, from 0
  int64_t jobs = 0;       ///< jobs of the busy period examined
  /// The recurrence's values for the worst job, its start first and its
  /// fixed point last.
  std::vector<int64_t> iterations;
  int64_t steps = 0;    ///< recurrence steps over every job
  bool meets = false;   ///< every examined job within the deadline, all known
  bool misses = false;  ///< some job surely passes its deadline
  std::string reason;   ///< unbounded or stopped: why
};

/// How to analyse.
struct fp_request {
  bool non_preemptive = false;
  /// Stop at the first job known to miss, without its response time.
  bool verdict_only = false;
};

// REQUIRES: every index below tasks.size(), `task` not in `higher`.
/// The worst response time of `task` behind `higher`, with `blocking`
/// (under non-preemptive scheduling already the larger of the task's
/// own term and the longest lower-priority job less one tick).
task_response fp_response_time(const std::vector<rt_task>& tasks,
                               std::size_t task,
                               const std::vector<std::size_t>& higher,
                               int64_t blocking, fp_request request);

/// The text of a status: "bounded", "unbounded", "stopped".
const char* response_status_text(response_status status);

}  // namespace tickplan

#endif  // TICKPLAN_MODELANALYSIS_FP_RESPONSE_H_
