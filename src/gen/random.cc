#include "gen/random.h"

namespace tickplan {

uint64_t splitmix64(uint64_t x) {
  uint64_t z = x + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Mixing the seed before the index comes in keeps the streams of nearby
// seeds and indices apart.
uint64_t set_generator_seed(uint64_t seed, uint64_t index) {
  return splitmix64(splitmix64(seed) ^ index);
}

// The top 53 bits, scaled by 2^-53: every value is a multiple of 2^-53, so
// the conversion is exact and the same everywhere.
double random_source::unit() {
  return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

// Rejection: words from the incomplete last block of `bound` values are
// drawn again, so every remainder is equally likely.
uint64_t random_source::below(uint64_t bound) {
  uint64_t rejected_from = -bound % bound;  // 2^64 mod bound
  for (;;) {
    uint64_t word = next();
    if (word >= rejected_from) return word % bound;
  }
}

int64_t random_source::between(int64_t low, int64_t high) {
  uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
  if (span == 0) return static_cast<int64_t>(next());  // the whole range
  return low + static_cast<int64_t>(below(span));
}

}  // namespace tickplan
