// Every policy's answer for a model: the exact test where the model has
// one, the synchronous test as a sufficient one with offsets, a run over
// the feasibility interval where that run is a proof, and the margins of
// the sets that pass.
#ifndef TICKPLAN_MODELANALYSIS_MODEL_VERDICTS_H_
#define TICKPLAN_MODELANALYSIS_MODEL_VERDICTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/fraction.h"
#include "model/feasibility.h"
#include "model/model.h"
#include "modelanalysis/demand.h"
#include "modelanalysis/fp_analysis.h"
#include "modelanalysis/rt_task.h"
#include "modelanalysis/sensitivity.h"

namespace tickplan {

/// Most tasks for which the margins are computed: each margin takes some
/// sixty exact tests of the whole set.
inline constexpr std::size_t SENSITIVITY_MAX_TASKS = 256;
/// The longest feasibility interval run for a proof.
inline constexpr int64_t PROOF_RUN_LIMIT = 1'000'000'000;

/// The run over the feasibility interval behind a verdict.
struct proof_run {
  int64_t to = 0;  ///< the last tick run
  std::optional<int64_t> first_miss_tick;
  std::optional<std::size_t> first_miss_task;
  int64_t misses = 0;
  int64_t doomed = 0;
};

/// One policy's answer.
struct policy_answer {
  std::string policy;  ///< rm, dm, fp, opa, edf, llf, muf
  bool non_preemptive = false;
  std::optional<bool> schedulable;  ///< none when not decided
  /// "response times", "processor demand", "feasibility run",
  /// "utilisation", "sufficient only", or "" when not decided.
  std::string decided_by;
  /// Offsets: the synchronous test's answer stands as a sufficient one.
  bool sufficient = false;
  std::string note;                   ///< what the reader should know
  std::optional<fp_set_analysis> fp;  ///< fixed priorities
  std::optional<demand_analysis> edf;
  std::optional<proof_run> run;
  std::optional<sensitivity> margins;  ///< exact tests on passing sets
};

/// The whole analysis of a model.
struct model_analysis {
  std::vector<rt_task> tasks;
  fraction utilisation;
  feasibility interval;
  bool non_preemptive = false;
  std::vector<policy_answer> policies;
};

/// Every policy's answer for `m`, non-preemptive where the model or
/// `non_preemptive` says so (then rm, dm, fp, opa and edf only).
model_analysis analyze_model(const model& m, bool non_preemptive);

}  // namespace tickplan

#endif  // TICKPLAN_MODELANALYSIS_MODEL_VERDICTS_H_
