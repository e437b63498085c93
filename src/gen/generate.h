// One random task set, made from options and a seed alone.
#ifndef TICKPLAN_GEN_GENERATE_H_
#define TICKPLAN_GEN_GENERATE_H_

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gen/periods.h"
#include "taskset/task_set.h"

namespace tickplan {

/// The largest set index, so that every name fits its 50 characters.
inline constexpr uint64_t MAX_SET_INDEX = 999999;

/// Draws of one set that may miss the tolerance before the set is given up.
inline constexpr uint64_t MAX_REDRAWS = 100000;

/// What a set is made from.
struct gen_options {
  int n = 8;                  ///< tasks, 1 to 24
  double utilisation = 0.75;  ///< the target, above 0 and at most n
  uint64_t seed = 0;
  uint64_t index = 1;  ///< the set's place in its batch, from 1
  period_range periods{};
  period_spread spread = period_spread::log_uniform;
  double high_share = 0.5;      ///< of the tasks marked HIGH, 0 to 1
  std::optional<int> max_time;  ///< none: the hyperperiod where it fits
  double tolerance =
      0.005;  ///< greatest distance of the exact utilisation from the target
  std::optional<int>
      hyperperiod;  ///< periods among its divisors, and MAXTIME it
  /// The exact utilisation within [target - tolerance, target]: never
  /// above the target.
  bool at_most = false;
};

/// A set and what it was made from.
struct generated_set {
  task_set set;
  std::vector<double> shares;  ///< the utilisations drawn, before rounding
  std::vector<int> periods;
  mpq_class utilisation;  ///< the set's exact utilisation, sum of C/T
  uint64_t redrawn = 0;   ///< whole draws missing the tolerance before this one
  uint64_t discarded =
      0;  ///< UUniFast vectors with a share above 1, over all draws
};

/// A set, or why none could be made.
struct gen_outcome {
  int status = 0;  ///< 0, or 2 when the target is out of reach
  std::string
      message;  ///< when status is not 0: the reason, without a program name
  generated_set made;  ///< when status is 0
};

/// Makes set `options.index` of the batch: the same options give the same
/// set everywhere. A draw whose exact utilisation cannot be brought within
/// the tolerance is followed by the next draw from the same stream, at most
/// MAX_REDRAWS times.
gen_outcome generate_set(const gen_options& options);

/// The set's name: n, the target and the actual utilisation, the seed and
/// the index, such as "n8 U0.75 u0.7512 s42 #1"; at most 50 characters.
std::string set_name(const gen_options& options, const mpq_class& utilisation);

/// The options as a tickplan-gen command line that makes the same set.
std::string gen_command(const gen_options& options);

}  // namespace tickplan

#endif  // TICKPLAN_GEN_GENERATE_H_
