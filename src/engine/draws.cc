#include "engine/draws.h"

#include <cassert>

namespace tickplan {

namespace {

// The splitmix64 output function (Steele, Lea and Flood, 2014).
uint64_t mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

// Each task draws from a stream of its own, so that adding a task or a
// draw to one task leaves the others' draws as they were.
draw_stream::draw_stream(uint64_t seed, uint64_t index)
    : engine_(mix(mix(seed) ^ index)) {}

// Returns low plus a number below the span, by rejection of the raw words
// past the largest multiple of the span, so that no value is favoured.
int64_t draw_stream::between(int64_t low, int64_t high) {
  assert(low <= high);
  uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
  if (span == 0) return static_cast<int64_t>(engine_());
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t word = engine_();
  while (word >= limit) word = engine_();
  return static_cast<int64_t>(static_cast<uint64_t>(low) + word % span);
}

}  // namespace tickplan
