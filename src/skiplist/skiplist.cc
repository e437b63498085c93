#include "skiplist/skiplist.h"

#include <new>

#include "taskset/fail.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

// The sentinel: level 0, its one link to itself.
constinit skipnode nil_node = {NIL_KEY, 0, nullptr, {&nil_node}};

// Returns the next 15-bit word of the run's generator (a linear
// congruential sequence whose bits 16 to 30 serve as the word).
int16_t next_random_word() {
  run().generator_state = run().generator_state * 214013u + 2531011u;
  return static_cast<int16_t>((run().generator_state >> 16) & RANDOM_WORD_MASK);
}

// Returns a slot of the run's pool, or ends the run when none is left.
void* allocate() {
  void* slot = pool_take(run().pool);
  if (slot == nullptr) fail_out_of_memory();
  return slot;
}

// Returns the last node on each level whose key is below `key`, filling
// trail[0 .. level] when a trail is given, and the level-0 candidate: the
// first node whose key is not below `key`, or NIL.
skipnode* search_step(skiplist* list, int32_t key, skipnode** trail) {
  skipnode* x = list->header;
  for (int i = list->level; i >= 0; --i) {
    while (x->forward[i]->key < key) x = x->forward[i];
    if (trail != nullptr) trail[i] = x;
  }
  return x->forward[0];
}

}  // namespace

skipnode* const NIL = &nil_node;

skiplist* sl_new() {
  auto* list = new (allocate()) skiplist{};
  list->level = 0;
  list->header = sl_new_node();
  list->header->key = 0;
  list->header->level = MAX_LEVELS - 1;
  list->header->item = nullptr;
  list->random_bits = next_random_word();
  list->bits_left = DRAWS_PER_WORD;
  for (int i = 0; i < MAX_LEVELS; ++i) list->header->forward[i] = NIL;
  return list;
}

skipnode* sl_new_node() {
  return new (allocate()) skipnode;
}

// Returns the level for a new node: the number of zero pairs of bits drawn
// before the first non-zero pair, so that one node in four rises a level.
int16_t sl_random_level(skiplist* list) {
  int16_t count = 0;
  for (;;) {
    int d = list->random_bits & 3;
    list->random_bits = static_cast<int16_t>(list->random_bits >> 2);
    if (--list->bits_left == 0) {
      list->random_bits = next_random_word();
      list->bits_left = DRAWS_PER_WORD;
    }
    if (d != 0) break;
    ++count;
  }
  return count > MAX_LEVELS - 1 ? MAX_LEVELS - 1 : count;
}

// Returns true when a node was added. An existing key keeps its node and
// only takes the new item, without a random draw. The sentinel's own key is
// refused, so that the sentinel never changes.
bool sl_insert(skiplist* list, int32_t key, task* item) {
  if (key == NIL_KEY) return false;
  skipnode* trail[MAX_LEVELS];
  skipnode* candidate = search_step(list, key, trail);
  if (candidate->key == key) {
    candidate->item = item;
    return false;
  }
  int16_t k = sl_random_level(list);
  if (k > list->level) {
    k = ++list->level;
    trail[k] = list->header;
  }
  skipnode* node = sl_new_node();
  node->key = key;
  node->level = k;
  node->item = item;
  for (int i = k; i >= 0; --i) {
    node->forward[i] = trail[i]->forward[i];
    trail[i]->forward[i] = node;
  }
  return true;
}

// Returns true when the node with the key was unlinked and released; the
// list's level then falls to the highest level still in use.
bool sl_delete(skiplist* list, int32_t key) {
  skipnode* first = first_node(list);
  if (first->key == key && first != NIL) {
    // The first node stands first on every level it has: no search.
    for (int i = 0; i <= first->level && i <= list->level; ++i)
      list->header->forward[i] = first->forward[i];
    pool_give(run().pool, first);
    int16_t m = list->level;
    while (m > 0 && list->header->forward[m] == NIL) --m;
    list->level = m;
    return true;
  }
  skipnode* trail[MAX_LEVELS];
  skipnode* candidate = search_step(list, key, trail);
  if (candidate->key != key || candidate == NIL) return false;
  for (int i = 0; i <= list->level; ++i) {
    if (trail[i]->forward[i] != candidate) break;
    trail[i]->forward[i] = candidate->forward[i];
  }
  candidate->~skipnode();
  pool_give(run().pool, candidate);
  int16_t m = list->level;
  while (m > 0 && list->header->forward[m] == NIL) --m;
  list->level = m;
  return true;
}

// Returns true and stores the item when the key is present.
bool sl_search(skiplist* list, int32_t key, task** found) {
  skipnode* candidate = search_step(list, key, nullptr);
  if (candidate->key != key || candidate == NIL) return false;
  *found = candidate->item;
  return true;
}

void sl_free(skiplist* list) {
  skipnode* node = list->header;
  while (node != NIL) {
    skipnode* next = node->forward[0];
    pool_give(run().pool, node);
    node = next;
  }
  pool_give(run().pool, list);
}

bool queue_task(skiplist* list, int16_t t, task* item) {
  return sl_insert(list, sched_key(t, item->sys_id), item);
}

bool dequeue_task(skiplist* list, int16_t t, task* item) {
  return sl_delete(list, sched_key(t, item->sys_id));
}

namespace {

// Returns the letter that shows a task state in a dump.
char state_letter(int16_t state) {
  switch (state) {
    case TASK_DONE:
      return 'd';
    case TASK_INACTIVE:
      return 'i';
    case TASK_BLOCKED:
      return 'b';
    case TASK_READY:
      return 'r';
    case TASK_RUNNING:
      return 'R';
    default:
      return '?';
  }
}

}  // namespace

void dump_list(skiplist* list) {
  out_printf("%c |", list->tag);
  for (skipnode* x = first_node(list); x != NIL; x = x->forward[0]) {
    out_printf("%d('%c',", node_time(x), x->item->sys_id);
    out_printf("%c)--> ", state_letter(x->item->state));
  }
  out_printf("NIL\n\n");
  out_flush();
}

}  // namespace tickplan
