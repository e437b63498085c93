// One random task set, made from options and a seed alone.
#ifndef TICKPLAN_GEN_GENERATE_H_
#define TICKPLAN_GEN_GENERATE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gen/periods.h"
#include "taskset/task_set.h"

namespace tickplan {

/// The largest set index, so that every name fits its 50 characters.
inline constexpr uint64_t MAX_SET_INDEX = 999999;

/// What a set is made from.
struct gen_options {
  int n = 8;                     ///< tasks, 1 to 24
  double utilisation = 0.75;     ///< the target, above 0 and at most n
  uint64_t seed = 0;
  uint64_t index = 1;            ///< the set's place in its batch, from 1
  period_range periods{};
  period_spread spread = period_spread::log_uniform;
  double high_share = 0.5;       ///< of the tasks marked HIGH, 0 to 1
  std::optional<int> max_time;   ///< none: the hyperperiod where it fits
};

/// A set and the shares it was made from.
struct generated_set {
  task_set set;
  std::vector<double> shares;  ///< the utilisations before rounding
  std::vector<int> periods;
};

/// Makes set `options.index` of the batch: the same options give the same
/// set everywhere. Ends through the fail path when no utilisation vector
/// with every share at most 1 turns up.
generated_set generate_set(const gen_options& options);

/// The set's name: n, the target and the actual utilisation, the seed and
/// the index, such as "n8 U0.75 u0.7512 s42 #1"; at most 50 characters.
std::string set_name(const gen_options& options, const task_set& set);

/// The options as a tickplan-gen command line that makes the same set.
std::string gen_command(const gen_options& options);

}  // namespace tickplan

#endif  // TICKPLAN_GEN_GENERATE_H_
