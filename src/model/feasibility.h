// The feasibility interval of a model: how far a run must go for "no
// deadline missed" to be a proof, with the result it rests on.
#ifndef TICKPLAN_MODEL_FEASIBILITY_H_
#define TICKPLAN_MODEL_FEASIBILITY_H_

#include <cstdint>
#include <optional>

#include "model/model.h"

namespace tickplan {

/// Which argument gives the interval.
enum class feasibility_rule : uint8_t {
  hyperperiod,      ///< synchronous, every deadline at most the period
  past_the_period,  ///< synchronous, some deadline past the period
  offsets,          ///< some offset above 0
};

/// The interval of a model.
struct feasibility {
  feasibility_rule rule = feasibility_rule::hyperperiod;
  /// The hyperperiod H, or none when it reaches MODEL_TIME_LIMIT.
  std::optional<int64_t> hyperperiod;
  /// The last tick a run must reach (0 to `end`), or none when it reaches
  /// MODEL_TIME_LIMIT.
  std::optional<int64_t> end;
  /// Whether a run is one sample only: jitter, sporadic arrivals or
  /// execution times below the worst case.
  bool sample = false;
};

/// The feasibility interval of the model's tasks: H for a synchronous
/// periodic set with every deadline at most its period; H + the largest
/// deadline when some deadline is past its period; the largest offset + 2H
/// (+ the largest deadline past a period) with offsets. The manual page
/// gives the arguments and their references.
feasibility feasibility_interval(const model& m);

/// The name of the rule, as the outputs say it.
const char* feasibility_words(feasibility_rule rule);

}  // namespace tickplan

#endif  // TICKPLAN_MODEL_FEASIBILITY_H_
