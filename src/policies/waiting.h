// The waiting tasks of a group under LLF and MUF, kept in ascending order of
// their waiting keys, so that the least is always the first.
#ifndef TICKPLAN_POLICIES_WAITING_H_
#define TICKPLAN_POLICIES_WAITING_H_

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "taskset/run_state.h"

namespace tickplan {

/// Empties the ring.
inline void wait_clear(wait_ring& ring) {
  ring.keys[WAIT_RING] = INT32_MAX;
  ring.next[WAIT_RING] = WAIT_RING;
  ring.prev[WAIT_RING] = WAIT_RING;
}

/// Whether rank r waits: a walk of the ring, for the checks of debugging
/// builds.
inline bool wait_holds(const wait_ring& ring, std::size_t r) {
  for (std::size_t p = ring.next[WAIT_RING]; p != WAIT_RING; p = ring.next[p]) {
    if (p == r) return true;
  }
  return false;
}

/// The least waiting key of the ring; INT32_MAX when none waits.
inline int32_t wait_least(const wait_ring& ring) {
  return ring.keys[ring.next[WAIT_RING]];
}

/// Files rank r, which does not wait, under the key in its place.
inline void wait_insert(wait_ring& ring, std::size_t r, int32_t key) {
  assert(r < WAIT_RING && !wait_holds(ring, r));
  // A key above all goes last at once, as each of a tick's releases in key
  // order does; any other is met in a walk from the nearer end: from the
  // least, where the keys of tasks that take turns lie, or back from the
  // greatest, where fresh deadlines go. The ring's own key stands above
  // all, so the walk from the least ends there at the latest, and the walk
  // back stops before the least.
  std::size_t p = ring.prev[WAIT_RING];
  if (ring.keys[p] > key) {
    std::size_t first = ring.next[WAIT_RING];
    if (ring.keys[first] > key) {
      p = WAIT_RING;
    } else if (key - ring.keys[first] <= ring.keys[p] - key) {
      p = first;
      while (ring.keys[ring.next[p]] < key) p = ring.next[p];
    } else {
      while (ring.keys[p] > key) p = ring.prev[p];
    }
  }
  std::size_t n = ring.next[p];
  ring.keys[r] = key;
  ring.next[r] = static_cast<uint8_t>(n);
  ring.prev[r] = static_cast<uint8_t>(p);
  ring.next[p] = static_cast<uint8_t>(r);
  ring.prev[n] = static_cast<uint8_t>(r);
}

/// Takes rank r, which waits, out of the ring.
inline void wait_remove(wait_ring& ring, std::size_t r) {
  assert(r < WAIT_RING && wait_holds(ring, r));
  std::size_t n = ring.next[r];
  std::size_t p = ring.prev[r];
  ring.next[p] = static_cast<uint8_t>(n);
  ring.prev[n] = static_cast<uint8_t>(p);
}

}  // namespace tickplan

#endif  // TICKPLAN_POLICIES_WAITING_H_
