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
  dequeue_task(run.deadline_list, current->deadline, current);
  if (run.events->completion != nullptr) run.events->completion(*current);
  run.current = run.idle_task;
}

// Removes every deadline that has come, reporting those whose instance has
// not finished.
void serve_deadlines() {
  for (skipnode* head = first_node(run.deadline_list); node_time(head) <= run.clock;
       head = first_node(run.deadline_list)) {
    task* t = head->item;
    int32_t key = head->key;
    if (t->state != TASK_DONE && run.events->failure != nullptr) run.events->failure(*t);
    sl_delete(run.deadline_list, key);
  }
}

// Releases every task whose next release time has come and queues it
// under its new deadline, which is also its next release time.
void serve_releases() {
  for (skipnode* head = first_node(run.release_list); node_time(head) <= run.clock;
       head = first_node(run.release_list)) {
    task* t = head->item;
    int32_t key = head->key;
    start_instance(t);
    sl_delete(run.release_list, key);
    queue_task(run.deadline_list, t->deadline, t);
    queue_task(run.release_list, t->deadline, t);
    if (run.events->release != nullptr) run.events->release(*t);
  }
}

// Gives the processor to the dispatcher's choice, counting a switch when
// that is another task than the current one.
void dispatch() {
  task* chosen = run.policy->select();
  if (chosen == run.current) return;
  ++run.ctx_switches;
  run.current->state = TASK_READY;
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
}

void run_clock() {
  for (run.clock = 0;; ++run.clock) {
    if (sl_empty(run.prio_list) && sl_empty(run.release_list)) return;
    if (run.clock > run.max_time) return;
    settle_current();
    serve_deadlines();
    serve_releases();
    dispatch();
    run.timeline[run.clock] = run.current->sys_id;
    if (run.events->holder != nullptr) run.events->holder(*run.current);
  }
}

}  // namespace tickplan
