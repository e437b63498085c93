// The numbers a run draws: the raw output of std::mt19937_64 turned into
// whole numbers here, so that a seed gives the same run with every
// compiler and standard library.
#ifndef TICKPLAN_ENGINE_DRAWS_H_
#define TICKPLAN_ENGINE_DRAWS_H_

#include <cstdint>
#include <random>

namespace tickplan {

/// One task's stream of draws.
class draw_stream {
 public:
  /// The stream of task `index` of a run seeded with `seed`.
  draw_stream(uint64_t seed, uint64_t index);
  /// A whole number in [low, high], without bias. REQUIRES: low <= high.
  int64_t between(int64_t low, int64_t high);

 private:
  std::mt19937_64 engine_;
};

}  // namespace tickplan

#endif  // TICKPLAN_ENGINE_DRAWS_H_
