#include "taskset/pool.h"

#include <cstring>

namespace tickplan {

// A given-back slot keeps the link to the next one in its first bytes.
void* pool_take(node_pool& pool) {
  if (pool.given_back != nullptr) {
    void* slot = pool.given_back;
    std::memcpy(&pool.given_back, slot, sizeof(void*));
    return slot;
  }
  if (pool.slots == nullptr || pool.used == POOL_SLOTS) return nullptr;
  return pool.slots[pool.used++].bytes;
}

void pool_give(node_pool& pool, void* slot) {
  std::memcpy(slot, &pool.given_back, sizeof(void*));
  pool.given_back = slot;
}

}  // namespace tickplan
