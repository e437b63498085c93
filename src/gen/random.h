// Random numbers whose bytes are the same with every compiler and standard
// library: the raw output of std::mt19937_64, which the language fixes,
// turned into numbers here rather than by a standard distribution.
#ifndef TICKPLAN_GEN_RANDOM_H_
#define TICKPLAN_GEN_RANDOM_H_

#include <cstdint>
#include <random>

namespace tickplan {

/// The splitmix64 output function (Steele, Lea and Flood, 2014) applied to
/// `x`: a bijective mixer whose every output bit depends on every input bit.
uint64_t splitmix64(uint64_t x);

/// The seed of the generator behind set `index` of a batch made from `seed`.
uint64_t set_generator_seed(uint64_t seed, uint64_t index);

/// A stream of numbers from one std::mt19937_64.
class random_source {
 public:
  /// A stream that starts from `seed`.
  explicit random_source(uint64_t seed) : engine_(seed) {}
  /// The next raw 64-bit word.
  uint64_t next() { return engine_(); }
  /// A double in [0, 1) with 53 random bits.
  double unit();
  /// A whole number in [0, bound), without bias; `bound` must be above 0.
  uint64_t below(uint64_t bound);
  /// A whole number in [low, high], without bias.
  int64_t between(int64_t low, int64_t high);

 private:
  std::mt19937_64 engine_;
};

}  // namespace tickplan

#endif  // TICKPLAN_GEN_RANDOM_H_
