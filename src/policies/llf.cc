#include "policies/llf.h"

#include <cstdio>

#include "policies/edf.h"
#include "policies/load.h"

namespace tickplan {

void llf_setup() {
  float load = 0.0f;
  print_full_bound();
  deadline_list = sl_new();
  deadline_list->tag = 'D';
  for (int slot = 1; slot <= n_tasks; ++slot) {
    task* t = &task_table[slot];
    t->key_ref = &task::laxity;
    load = add_load(load, utilisation(*t));
    // One key for all: the list stands in letter order for the whole run.
    queue_task(prio_list, 0, t);
    queue_task(release_list, 0, t);
  }
  print_total_load(load);
  print_verdict(load > 1.0f ? VERDICT_IS_NOT : VERDICT_IS, "LLF");
}

void llf_finish() {}

// Returns the first task of least laxity among the ready and running tasks
// of the list. Every ready task waits one more tick, so its laxity falls by
// one first; one that falls below zero will lose its deadline and is
// blocked until its next release.
task* least_laxity(skiplist* list) {
  task* best = idle_task;
  for (skipnode* x = first_node(list); x != NIL; x = x->forward()[0]) {
    task* t = x->item;
    if (t->state == TASK_READY && --t->laxity < 0) {
      std::fprintf(
          out_stream,
          "At %d: task %c (\"%s\"), instance %d, will lose its deadline at "
          "%d%s\n",
          clock, t->sys_id, t->name, t->instance, t->deadline, msg_suffix);
      t->state = TASK_BLOCKED;
    }
    if (t->state >= TASK_READY && t->laxity < best->laxity) best = t;
  }
  return best;
}

task* llf_select() { return keep_on_tie(least_laxity(prio_list)); }

}  // namespace tickplan
