#include "policies/llf.h"

#include <algorithm>

#include "policies/dispatch.h"
#include "policies/load.h"
#include "taskset/run_state.h"

namespace tickplan {

void llf_setup() {
  float load = 0.0f;
  print_full_bound();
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
// next release. A waiting task's laxity comes from its base and the clock,
// so ticks on which the dispatcher was not asked have aged it too.
task* least_laxity(skiplist* list, laxity_group& group) {
  task* best = run.idle_task;
  group = {NO_WAITING, false};
  const int32_t clock = run.clock;
  for (skipnode* x = first_node(list); x != NIL; x = x->forward[0]) {
    task* t = x->item;
    if (t->state == TASK_READY) {
      t->laxity = static_cast<int16_t>(t->laxity_base - clock);
      if (t->laxity < 0) {
        if (run.events->lost != nullptr) run.events->lost(*t);
        t->state = TASK_BLOCKED;
      } else if (t->laxity_base < group.least_base) {
        group.least_base = t->laxity_base;
      }
    }
    if (t == run.current) group.holds_current = true;
    if (t->state >= TASK_READY && t->laxity < best->laxity) best = t;
  }
  return best;
}

// A waiting task's laxity at tick T is its base minus T; it stays at or
// above the threshold through tick base - threshold, and at or above zero
// through tick base.
int32_t group_holds_until(const laxity_group& group, int32_t threshold) {
  if (group.least_base == NO_WAITING) return LAST_TIME;
  return group.least_base - (threshold > 0 ? threshold : 0);
}

bool current_can_hold() {
  return run.current == run.idle_task || run.current->state == TASK_RUNNING;
}

// Waiting tasks all age alike and the running task not at all, so the
// current task stays the choice until the least waiting laxity falls below
// its own (the idle task's stands above all), and no task is lost before.
task* llf_select() {
  laxity_group group;
  task* chosen = keep_on_tie(least_laxity(run.prio_list, group));
  int32_t holds = run.clock;
  if (chosen == run.current && current_can_hold()) {
    int32_t threshold = run.current == run.idle_task ? IDLE_LAXITY : run.current->laxity;
    holds = std::min<int32_t>(group_holds_until(group, threshold), LAST_TIME);
  }
  run.choice_holds_until = static_cast<int16_t>(holds);
  return chosen;
}

}  // namespace tickplan
