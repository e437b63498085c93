#include "driver/clock.h"

#include "skiplist/skiplist.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

// Charges the tick just past to the current task; an instance with nothing
// left to run is complete, and the processor falls idle without a switch.
void settle_current() {
  task* current = run.current;
  if (current == run.idle_task) return;
  if (--current->remaining != 0) return;
  current->state = TASK_DONE;
  ++current->completed;
  run.choice_holds_until = -1;
  if (run.events->completion != nullptr) run.events->completion(*current);
  run.current = run.idle_task;
}

// Serves the deadlines and releases that have come: those are the release
// list's first entries, since each task's next release time is also its
// instance's deadline. First every unfinished instance is reported (a task
// not yet released, at tick 0, has none), then each task is released and
// goes back into the list under its new deadline, which is also its next
// release time.
void serve_due() {
  if (node_time(first_node(run.release_list)) > run.clock) return;
  skipnode* due = sl_cut_below(run.release_list, sched_key(static_cast<int16_t>(run.clock + 1), 0));
  if (void (*failure)(const task&) = run.events->failure) {
    for (skipnode* x = due; x != NIL; x = x->forward[0]) {
      const task* t = x->item;
      if (t->state != TASK_DONE && t->instance != 0) failure(*t);
    }
  }
  void (*release)(const task&) = run.events->release;
  sl_finger finger;
  sl_finger_start(run.release_list, finger);
  while (due != NIL) {
    skipnode* next = due->forward[0];
    task* t = due->item;
    start_instance(t);
    due->key = sched_key(t->deadline, t->sys_id);
    sl_relink(run.release_list, due, finger);
    if (release != nullptr) release(*t);
    due = next;
  }
  run.choice_holds_until = -1;
}

// Gives the processor to the dispatcher's choice, counting a switch when
// that is another task than the current one. While the last choice holds,
// the dispatcher would choose the current task again and is not asked.
void dispatch() {
  if (run.clock <= run.choice_holds_until) return;
  task* chosen = run.policy->select();
  if (chosen == run.current) return;
  ++run.ctx_switches;
  task* left = run.current;
  left->state = TASK_READY;
  left->laxity_base = left->laxity + run.clock;
  run.current = chosen;
  run.current->state = TASK_RUNNING;
}

}  // namespace

void start_instance(task* t) {
  t->state = TASK_READY;
  t->remaining = t->exec_time;
  t->deadline = static_cast<int16_t>(now() + t->period);
  ++t->instance;
  t->laxity = static_cast<int16_t>(t->period - t->exec_time + run.policy->laxity_bonus);
  // Aged once in the tick of its release, as every tick it waits.
  t->laxity_base = t->laxity - 1 + now();
}

void run_clock() {
  void (*holder)(const task&) = run.events->holder;
  for (run.clock = 0;; ++run.clock) {
    if (sl_empty(run.prio_list) && sl_empty(run.release_list)) return;
    if (run.clock > run.max_time) return;
    settle_current();
    serve_due();
    dispatch();
    run_space.timeline[static_cast<std::size_t>(run.clock)] = run.current->sys_id;
    if (holder != nullptr) holder(*run.current);
  }
}

}  // namespace tickplan
