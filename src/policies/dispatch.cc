#include "policies/dispatch.h"

#include "taskset/run_state.h"

namespace tickplan {

// Done, inactive and blocked tasks are passed over.
task* first_ready(skiplist* list) {
  for (skipnode* x = first_node(list); x != NIL; x = x->forward[0]) {
    if (x->item->state >= TASK_READY) return x->item;
  }
  return nullptr;
}

// The running task keeps the processor on a tie, so that equal keys never
// cost a context switch.
task* keep_on_tie(task* chosen) {
  task* current = run.current;
  if (chosen == run.idle_task) return run.idle_task;
  if (current == run.idle_task) return chosen;
  if (current->*current->key_ref == chosen->*chosen->key_ref) return current;
  return chosen;
}

skiplist* new_list(char tag) {
  skiplist* list = sl_new();
  list->tag = tag;
  return list;
}

void queue_first_releases(int16_t task::*key) {
  for (int slot = 1; slot <= run.n_tasks; ++slot) {
    task* t = &run.task_table[slot];
    t->key_ref = key;
    queue_task(run.release_list, 0, t);
  }
}

}  // namespace tickplan
