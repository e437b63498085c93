#include "skiplist/skiplist.h"

#include <cstdlib>
#include <new>

#include "taskset/fail.h"

namespace tickplan {

skipnode* NIL = nullptr;

namespace {

// State of the one pseudo-random generator behind every list's levels. Its
// sequence is fixed, so two runs on the same input take the same memory.
uint32_t generator_state = 1;

// Returns the next 15-bit word of the generator (a linear congruential
// sequence whose bits 16 to 30 serve as the word).
int16_t next_random_word() {
  generator_state = generator_state * 214013u + 2531011u;
  return static_cast<int16_t>((generator_state >> 16) & 0x7FFF);
}

// Returns a block of the given size, or ends the run when memory is out.
void* allocate(std::size_t size) {
  void* block = std::malloc(size);
  if (block == nullptr) fail("Insufficient memory available");
  return block;
}

// Returns the last node on each level whose key is below `key`, filling
// trail[0 .. level] when a trail is given, and the level-0 candidate: the
// first node whose key is not below `key`, or NIL.
skipnode* search_step(skiplist* list, int32_t key, skipnode** trail) {
  skipnode* x = list->header;
  for (int i = list->level; i >= 0; --i) {
    while (x->forward()[i]->key < key) x = x->forward()[i];
    if (trail != nullptr) trail[i] = x;
  }
  return x->forward()[0];
}

}  // namespace

int32_t sched_key(int16_t t, char sys_id) {
  uint32_t high = static_cast<uint32_t>(static_cast<uint16_t>(t)) << 16;
  return static_cast<int32_t>(high | static_cast<unsigned char>(sys_id));
}

void sl_init() {
  NIL = sl_new_node(0);
  NIL->key = NIL_KEY;
  NIL->item = nullptr;
  NIL->forward()[0] = NIL;
}

skiplist* sl_new() {
  auto* list = static_cast<skiplist*>(allocate(sizeof(skiplist)));
  list->level = 0;
  list->header = sl_new_node(MAX_LEVELS - 1);
  list->header->key = 0;
  list->header->item = nullptr;
  list->random_bits = next_random_word();
  list->bits_left = 7;
  for (int i = 0; i < MAX_LEVELS; ++i) list->header->forward()[i] = NIL;
  return list;
}

skipnode* sl_new_node(int16_t k) {
  std::size_t links = static_cast<std::size_t>(k) + 1;
  return static_cast<skipnode*>(
      allocate(sizeof(skipnode) + links * sizeof(skipnode*)));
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
      list->bits_left = 7;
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
  skipnode* node = sl_new_node(k);
  node->key = key;
  node->item = item;
  for (int i = k; i >= 0; --i) {
    node->forward()[i] = trail[i]->forward()[i];
    trail[i]->forward()[i] = node;
  }
  return true;
}

// Returns true when the node with the key was unlinked and released; the
// list's level then falls to the highest level still in use.
bool sl_delete(skiplist* list, int32_t key) {
  skipnode* trail[MAX_LEVELS];
  skipnode* candidate = search_step(list, key, trail);
  if (candidate->key != key || candidate == NIL) return false;
  for (int i = 0; i <= list->level; ++i) {
    if (trail[i]->forward()[i] != candidate) break;
    trail[i]->forward()[i] = candidate->forward()[i];
  }
  std::free(candidate);
  int16_t m = list->level;
  while (m > 0 && list->header->forward()[m] == NIL) --m;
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
    skipnode* next = node->forward()[0];
    std::free(node);
    node = next;
  }
  std::free(list);
}

bool queue_task(skiplist* list, int16_t t, task* item) {
  return sl_insert(list, sched_key(t, item->sys_id), item);
}

bool dequeue_task(skiplist* list, int16_t t, task* item) {
  return sl_delete(list, sched_key(t, item->sys_id));
}

skipnode* first_node(skiplist* list) { return list->header->forward()[0]; }

int16_t node_time(skipnode* node) {
  return static_cast<int16_t>(static_cast<uint32_t>(node->key) >> 16);
}

bool sl_empty(skiplist* list) { return first_node(list) == NIL; }

namespace {

// Returns the letter that shows a task state in a dump.
char state_letter(int16_t state) {
  switch (state) {
    case TASK_DONE: return 'd';
    case TASK_INACTIVE: return 'i';
    case TASK_BLOCKED: return 'b';
    case TASK_READY: return 'r';
    case TASK_RUNNING: return 'R';
    default: return '?';
  }
}

}  // namespace

void dump_list(skiplist* list) {
  std::fprintf(out_stream, "%c |", list->tag);
  for (skipnode* x = first_node(list); x != NIL; x = x->forward()[0]) {
    std::fprintf(out_stream, "%d('%c',", node_time(x), x->item->sys_id);
    std::fprintf(out_stream, "%c)--> ", state_letter(x->item->state));
  }
  std::fprintf(out_stream, "NIL\n\n");
}

void sl_shutdown() {
  std::free(NIL);
  NIL = nullptr;
  generator_state = 1;
}

}  // namespace tickplan
