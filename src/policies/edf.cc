#include "policies/edf.h"

#include "policies/load.h"

namespace tickplan {

void edf_setup() {
  float load = 0.0f;
  print_full_bound();
  deadline_list = prio_list;
  for (int slot = 1; slot <= n_tasks; ++slot) {
    task* t = &task_table[slot];
    t->key_ref = &task::deadline;
    load = add_load(load, utilisation(*t));
    queue_task(release_list, 0, t);
  }
  print_total_load(load);
  print_verdict(load > 1.0f ? VERDICT_IS_NOT : VERDICT_IS, "EDF");
}

void edf_finish() {}

// Returns the first task in list order that may take the processor; done,
// inactive and blocked tasks are passed over.
task* first_ready(skiplist* list) {
  for (skipnode* x = first_node(list); x != NIL; x = x->forward()[0]) {
    if (x->item->state >= TASK_READY) return x->item;
  }
  return nullptr;
}

// Returns the holder of the next tick under the rule all dispatchers
// share: the running task keeps the processor when the value behind its
// key equals that of the best candidate.
task* keep_on_tie(task* chosen) {
  if (chosen == idle_task) return idle_task;
  if (current == idle_task) return chosen;
  if (current->*current->key_ref == chosen->*chosen->key_ref) return current;
  return chosen;
}

task* select_first_ready() {
  task* candidate = first_ready(prio_list);
  return keep_on_tie(candidate != nullptr ? candidate : idle_task);
}

}  // namespace tickplan
