// How far a schedulable set is from failing, by its exact test: each
// task's largest execution time and release jitter with the others fixed,
// the critical scaling factor of every execution time (blocking and
// jitter held), the breakdown utilisation and each task's slack.
#ifndef TICKPLAN_MODELANALYSIS_SENSITIVITY_H_
#define TICKPLAN_MODELANALYSIS_SENSITIVITY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/fraction.h"
#include "modelanalysis/fp_analysis.h"
#include "modelanalysis/rt_task.h"

namespace tickplan {

/// The exact test a policy has.
struct exact_test {
  bool edf = false;  ///< EDF's demand test, else fixed priorities
  fp_policy policy = fp_policy::rm;
  bool non_preemptive = false;
  equal_keys ties = equal_keys::interfere;
};

/// Whether `tasks` passes the test (an open answer counts as a failure).
bool passes(const std::vector<rt_task>& tasks, const exact_test& test);

/// The margins of a set that passes its test.
struct sensitivity {
  /// Per task, file order: the largest WCET with the others unchanged.
  std::vector<int64_t> largest_wcet;
  /// Fixed priorities only, per task: the largest release jitter.
  std::vector<int64_t> largest_jitter;
  /// The largest factor of every WCET (blocking and jitter held) with the
  /// set still schedulable; none where it is not computed.
  std::optional<fraction> scaling;
  std::string scaling_note;  ///< why it is not computed
  /// The utilisation times the scaling factor (Lehoczky, Sha and Ding).
  std::optional<fraction> breakdown;
};

// REQUIRES: passes(tasks, test).
/// The margins of `tasks` under `test`.
sensitivity sensitivity_of(const std::vector<rt_task>& tasks,
                           const exact_test& test);

}  // namespace tickplan

#endif  // TICKPLAN_MODELANALYSIS_SENSITIVITY_H_
