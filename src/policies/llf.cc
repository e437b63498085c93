#include "policies/llf.h"

#include "policies/dispatch.h"
#include "policies/load.h"
#include "taskset/run_state.h"

namespace tickplan {

void llf_setup() {
  float load = 0.0f;
  print_full_bound();
  run.deadline_list = new_list('D');
  queue_first_releases(&task::laxity);
  for (int slot = 1; slot <= run.n_tasks; ++slot) {
    task* t = &run.task_table[slot];
    load = add_load(load, utilisation(*t));
    // One key for all: the list stands in letter order for the whole run.
    queue_task(run.prio_list, 0, t);
  }
  print_total_load(load);
  print_verdict(load > 1.0f ? VERDICT_IS_NOT : VERDICT_IS);
}

void llf_finish() {}

// Every ready task waits one more tick, so its laxity falls by one first;
// one that falls below zero will lose its deadline and is blocked until its
// next release.
task* least_laxity(skiplist* list) {
  task* best = run.idle_task;
  for (skipnode* x = first_node(list); x != NIL; x = x->forward[0]) {
    task* t = x->item;
    if (t->state == TASK_READY && --t->laxity < 0) {
      if (run.events->lost != nullptr) run.events->lost(*t);
      t->state = TASK_BLOCKED;
    }
    if (t->state >= TASK_READY && t->laxity < best->laxity) best = t;
  }
  return best;
}

task* llf_select() { return keep_on_tie(least_laxity(run.prio_list)); }

}  // namespace tickplan
