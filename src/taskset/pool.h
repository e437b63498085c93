// A fixed slab of equal slots that a run takes its list nodes from, so that
// a run allocates nothing and its memory goes with its record.
#ifndef TICKPLAN_TASKSET_POOL_H_
#define TICKPLAN_TASKSET_POOL_H_

#include <cstddef>

namespace tickplan {

/// Bytes in one slot: room for a list node with all its links.
inline constexpr std::size_t POOL_SLOT_BYTES = 144;
/// Slots in a run's pool. A run holds at most 24 tasks in each of its at
/// most four lists, plus their headers; the rest leaves room for lists
/// used on their own.
inline constexpr std::size_t POOL_SLOTS = 512;

/// One slot.
struct node_slot {
  alignas(std::max_align_t) unsigned char bytes[POOL_SLOT_BYTES];
};

/// The slab of slots, how many were ever handed out and a chain of those
/// given back.
struct node_pool {
  node_slot* slots = nullptr;
  std::size_t used = 0;
  void* given_back = nullptr;
};

/// A free slot, or null when every slot is taken.
void* pool_take(node_pool& pool);
/// Returns a slot for later use.
void pool_give(node_pool& pool, void* slot);

}  // namespace tickplan

#endif  // TICKPLAN_TASKSET_POOL_H_
