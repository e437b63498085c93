// Exact schedulability analysis of a task set: integer and fraction
// arithmetic only, so no rounding decides a verdict.
#ifndef TICKPLAN_ANALYSIS_ANALYSIS_H_
#define TICKPLAN_ANALYSIS_ANALYSIS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/fraction.h"  // `fraction`, `to_string(fraction)`
#include "analysis/laxity.h"
#include "analysis/margins.h"
#include "taskset/task_set.h"

namespace tickplan {

/// The first tick with "Deadline Failure" lines, and the letters of the
/// tasks whose lines stand there, in the order of the lines.
struct failure_point {
  int16_t tick;
  std::string tasks;
};

/// Rate Monotonic, exactly and as tickplan -r states it.
struct rm_analysis {
  std::string order;            ///< letters, highest priority first
  std::string verdict;          ///< tickplan's: "is", "may not be", "is not"
  double liu_layland_bound;     ///< n(2^(1/n) - 1), as tickplan prints it
  float load;                   ///< the total load as tickplan -r sums it
  fraction hyperbolic_product;  ///< product of (U_i + 1)
  bool hyperbolic;              ///< product of (U_i + 1) at most 2
  bool harmonic;                ///< every period divides every longer one
  /// Per task in file order: the least fixed point of the response-time
  /// recurrence, past the period when the task misses; none when the
  /// search stopped or when there is none (the tasks before it have
  /// utilisation at least 1).
  std::vector<std::optional<int64_t>> response_times;
  /// Per task in file order: the recurrence's successive values.
  std::vector<std::vector<int64_t>> iterations;
  /// Per task in file order: the search stopped at its step limit, past
  /// the period, before it reached the fixed point.
  std::vector<bool> search_stopped;
  bool schedulable;  ///< every response time within its period
  std::optional<failure_point> first_failure;  ///< within MAXTIME
  std::vector<task_margin> margins;  ///< file order, by exact analysis
  scaling_factor scaling;            ///< by the exact test at scheduling points
};

/// Earliest Deadline First: exact by utilisation and the demand bound.
struct edf_analysis {
  bool schedulable;
  std::optional<int16_t> first_failure;  ///< within MAXTIME
  std::vector<task_margin> margins;      ///< file order; LLF's as well
  scaling_factor scaling;                ///< 1 over the utilisation
};

/// Maximum Urgency First's critical set, as tickplan -m takes it.
struct muf_analysis {
  std::string critical_set;  ///< letters, in rate-monotonic order
  std::string rejected;      ///< HIGH tasks that do not fit
  fraction critical_utilisation;
  bool critical_fits;              ///< exact critical utilisation at most 1
  std::string exact_critical_set;  ///< what exact sums would have taken
  laxity_analysis verdict;         ///< decided by a run, or as far as known
  /// File order: the critical set's tasks' margins, keeping the critical
  /// set as it is; the other tasks take no part.
  std::vector<task_margin> margins;
};

/// Everything the analysis finds for one set.
struct set_analysis {
  fraction utilisation;
  std::vector<fraction> task_utilisations;  ///< file order
  std::optional<int64_t> hyperperiod;       ///< none past 2^63 - 1
  bool covers_hyperperiod;  ///< MAXTIME >= hyperperiod: the deadlines at tick H
                            ///< are checked too
  rm_analysis rm;
  edf_analysis edf;
  bool llf_schedulable;  ///< the verdict of `llf`
  laxity_analysis llf;   ///< decided by a run or by the utilisation
  muf_analysis muf;
};

/// How much of the analysis to make.
enum class analysis_depth : int8_t {
  /// The tests alone: utilisations, the hyperperiod, Rate Monotonic, EDF
  /// and MUF's critical set, with LLF taken as EDF (the utilisation at
  /// most 1); neither runs to the hyperperiod nor margins.
  tests,
  /// Everything: also LLF and MUF decided by their runs, with the first
  /// failures, and the margins and scaling factors.
  full,
};

/// Analyses a set that the reader accepted.
set_analysis analyze(const task_set& set,
                     analysis_depth depth = analysis_depth::full);

}  // namespace tickplan

#endif  // TICKPLAN_ANALYSIS_ANALYSIS_H_
