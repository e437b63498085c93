// A set under fixed priorities: the order of a policy (rate monotonic,
// deadline monotonic, the file's priorities, or Audsley's optimal
// assignment) and every task's worst response time under it.
#ifndef TICKPLAN_MODELANALYSIS_FP_ANALYSIS_H_
#define TICKPLAN_MODELANALYSIS_FP_ANALYSIS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modelanalysis/fp_response.h"
#include "modelanalysis/rt_task.h"

namespace tickplan {

/// Where the priorities come from.
enum class fp_policy : int8_t {
  rm,   ///< shorter period higher
  dm,   ///< shorter deadline higher
  fp,   ///< the tasks' `priority`, 1 highest
  opa,  ///< Audsley's optimal priority assignment
};

/// How to analyse.
struct fp_options {
  bool non_preemptive = false;
  equal_keys ties = equal_keys::interfere;
  /// The verdict alone: each task's search stops at a sure miss, and a
  /// utilisation above 1 ends the analysis at once.
  bool verdict_only = false;
  /// Keep each task's set of higher-priority tasks in the answer.
  bool keep_higher = false;
};

/// The answer for a set.
struct fp_set_analysis {
  std::optional<bool> schedulable;  ///< none when not decided
  /// "utilisation", "response times", or "" when not decided.
  std::string decided_by;
  /// Task indices from the highest priority down; for opa the order found,
  /// empty when there is none.
  std::vector<std::size_t> order;
  /// File order; empty when opa finds no order or the utilisation
  /// decided under verdict_only.
  std::vector<task_response> responses;
  std::vector<int64_t> blocking;  ///< file order: the term each task took
  /// opa without an order: the tasks none of which fits at the highest
  /// level left, file order.
  std::vector<std::size_t> unplaced;
  int64_t opa_tests = 0;  ///< opa: response-time tests made
  /// Under keep_higher, per task in file order: the tasks that may delay it.
  std::vector<std::vector<std::size_t>> higher;
};

// REQUIRES: under fp, every task has a priority, no two equal.
/// The analysis of `tasks` under `policy`.
fp_set_analysis analyze_fp(const std::vector<rt_task>& tasks, fp_policy policy,
                           fp_options options);

/// The name of a policy: "rm", "dm", "fp", "opa".
const char* fp_policy_name(fp_policy policy);

}  // namespace tickplan

#endif  // TICKPLAN_MODELANALYSIS_FP_ANALYSIS_H_
