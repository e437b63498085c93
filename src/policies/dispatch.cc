#include "policies/dispatch.h"

#include <algorithm>
#include <bit>

#include "policies/waiting.h"
#include "taskset/run_state.h"

namespace tickplan {

// The running task keeps the processor on a tie, so that equal keys never
// cost a context switch.
task* keep_on_tie(task* chosen) {
  task* current = run().current;
  if (chosen == run().idle_task) return run().idle_task;
  if (current == run().idle_task) return chosen;
  if (current->*current->key_ref == chosen->*chosen->key_ref) return current;
  return chosen;
}

// Under a fixed order of the tasks that are ready, nothing but a release or
// a completion changes which comes first.
task* hold_choice(task* candidate) {
  run().choice_holds_until = LAST_TIME;
  return keep_on_tie(candidate != nullptr ? candidate : run().idle_task);
}

skiplist* new_list(char tag) {
  skiplist* list = sl_new();
  list->tag = tag;
  return list;
}

void make_group(skiplist* list, int16_t group) {
  auto g = static_cast<std::size_t>(group);
  int16_t rank = 0;
  for (skipnode* x = first_node(list); x != NIL && rank < MAX_TASKS;
       x = x->forward[0]) {
    x->item->group = group;
    x->item->rank = rank;
    run().group_tasks[g][static_cast<std::size_t>(rank++)] = x->item;
  }
  wait_clear(run().waiting[g]);
}

// Every bucket that the run can use starts empty: the wheel's only bits are
// the pending releases of the thread's last run, which its release table
// still names, one bucket per task. A wheel wider than the longest period
// never holds two times in one bucket.
void queue_first_releases(int16_t task::*key) {
  run_space_areas& space = run_space();
  for (int16_t at : space.next_release)
    space.release_wheel[static_cast<std::size_t>(at) & space.wheel_mask] = 0;
  space.next_release.fill(LAST_TIME);
  int longest = 0;
  uint32_t all = 0;
  for (int slot = 1; slot <= run().n_tasks; ++slot) {
    task* t = &run().task_table[slot];
    t->key_ref = key;
    t->slot_bit = uint32_t{1} << slot;
    space.next_release[static_cast<std::size_t>(slot)] = 0;
    all |= t->slot_bit;
    longest = std::max<int>(longest, t->period);
  }
  space.wheel_mask = std::bit_ceil(static_cast<std::size_t>(longest) + 1) - 1;
  space.release_wheel[0] = all;
  run().next_due = run().n_tasks > 0 ? 0 : LAST_TIME;
}

}  // namespace tickplan
