// Ordered lists of tasks: skip lists keyed by a time or priority value and
// the task's letter.
#ifndef TICKPLAN_SKIPLIST_SKIPLIST_H_
#define TICKPLAN_SKIPLIST_SKIPLIST_H_

#include <cstdint>

#include "taskset/pool.h"
#include "taskset/task.h"

namespace tickplan {

/// Number of levels a list may use, 0 to MAX_LEVELS - 1.
inline constexpr int MAX_LEVELS = 16;
/// Levels drawn from one random word: two bits a draw, 14 of its 15 bits.
inline constexpr int16_t DRAWS_PER_WORD = 7;
/// The bits of a random word.
inline constexpr uint32_t RANDOM_WORD_MASK = 0x7FFF;

/// One entry of a list. A node of level k uses forward[0] to forward[k];
/// the links above stay unset.
struct skipnode {
  int32_t key;
  /// The highest level the node stands on.
  int16_t level;
  task* item;
  /// forward[i] is the next node on level i.
  skipnode* forward[MAX_LEVELS];
};
static_assert(sizeof(skipnode) <= POOL_SLOT_BYTES,
              "a node must fit a slot of the run's pool");

/// A skip list of tasks in ascending key order.
struct skiplist {
  char tag;
  int16_t level;
  int16_t bits_left;
  int16_t random_bits;
  skipnode* header;
};
static_assert(sizeof(skiplist) <= POOL_SLOT_BYTES,
              "a list must fit a slot of the run's pool");

/// Key of the sentinel.
inline constexpr int32_t NIL_KEY = 0x7FFFFFFF;

/// The sentinel that ends every level of every list; its key exceeds all.
/// Nothing ever changes it, so every run on every thread shares it.
extern skipnode* const NIL;

/// The key of a task under value t: t in the high half, the letter below.
inline int32_t sched_key(int16_t t, char sys_id) {
  uint32_t high = static_cast<uint32_t>(static_cast<uint16_t>(t)) << 16;
  return static_cast<int32_t>(high | static_cast<unsigned char>(sys_id));
}

/// Returns a new empty list whose tag the caller sets.
skiplist* sl_new();
/// Returns a node from the run's pool, with room for a link on every
/// level and nothing set.
skipnode* sl_new_node();
/// Draws the level of a new node, 0 to MAX_LEVELS - 1.
int16_t sl_random_level(skiplist* list);
/// Inserts the item under key; false when the key was present and only its
/// item was replaced.
bool sl_insert(skiplist* list, int32_t key, task* item);
/// Removes the node with the key; false when there was none.
bool sl_delete(skiplist* list, int32_t key);
/// Stores the item under key in *found; false, storing nothing, if absent.
bool sl_search(skiplist* list, int32_t key, task** found);
/// Releases the list with its header and every node.
void sl_free(skiplist* list);
/// Inserts the task under value t.
bool queue_task(skiplist* list, int16_t t, task* item);
/// Removes the entry of value t and the task's letter.
bool dequeue_task(skiplist* list, int16_t t, task* item);
/// The node with the smallest key, or NIL when the list is empty.
inline skipnode* first_node(const skiplist* list) {
  return list->header->forward[0];
}
/// The value half of the node's key; 32767 for NIL.
inline int16_t node_time(const skipnode* node) {
  return static_cast<int16_t>(static_cast<uint32_t>(node->key) >> 16);
}
/// Whether the list holds no node.
inline bool sl_empty(const skiplist* list) {
  return first_node(list) == NIL;
}
/// Prints the list with task letters and states, for diagnosis.
void dump_list(skiplist* list);

}  // namespace tickplan

#endif  // TICKPLAN_SKIPLIST_SKIPLIST_H_
