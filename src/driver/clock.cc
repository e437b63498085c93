#include "driver/clock.h"

#include <cstdio>

#include "skiplist/skiplist.h"

namespace tickplan {

namespace {

// Charges the tick just past to the current task; an instance with nothing
// left to run is complete, and the processor falls idle without a switch.
void settle_current() {
  if (current == idle_task) return;
  if (--current->remaining != 0) return;
  current->state = TASK_DONE;
  ++current->completed;
  dequeue_task(deadline_list, current->deadline, current);
  current = idle_task;
}

// Removes every deadline that has come, reporting those whose instance has
// not finished.
void serve_deadlines() {
  for (skipnode* head = first_node(deadline_list); node_time(head) <= clock;
       head = first_node(deadline_list)) {
    task* t = head->item;
    int32_t key = head->key;
    if (t->state != TASK_DONE) {
      std::fprintf(out_stream,
                   "At %d: task %c (\"%s\"), instance %d, Deadline Failure%s\n",
                   clock, t->sys_id, t->name, t->instance, msg_suffix);
    }
    sl_delete(deadline_list, key);
  }
}

// Releases every task whose next release time has come and queues it
// under its new deadline, which is also its next release time.
void serve_releases() {
  for (skipnode* head = first_node(release_list); node_time(head) <= clock;
       head = first_node(release_list)) {
    task* t = head->item;
    int32_t key = head->key;
    start_instance(t);
    sl_delete(release_list, key);
    queue_task(deadline_list, t->deadline, t);
    queue_task(release_list, t->deadline, t);
  }
}

// Gives the processor to the dispatcher's choice, counting a switch when
// that is another task than the current one.
void dispatch() {
  task* chosen = policy_select();
  if (chosen == current) return;
  ++ctx_switches;
  current->state = TASK_READY;
  current = chosen;
  current->state = TASK_RUNNING;
}

}  // namespace

int16_t now() { return clock; }

void start_instance(task* t) {
  t->state = TASK_READY;
  t->remaining = t->exec_time;
  t->deadline = static_cast<int16_t>(now() + t->period);
  ++t->instance;
  bool laxity_policy = policy == POLICY_LLF || policy == POLICY_MUF;
  t->laxity =
      static_cast<int16_t>(t->period - t->exec_time + (laxity_policy ? 1 : 0));
}

void run_clock() {
  for (clock = 0;; ++clock) {
    if (sl_empty(prio_list) && sl_empty(release_list)) return;
    if (clock > max_time) return;
    settle_current();
    serve_deadlines();
    serve_releases();
    dispatch();
    timeline[clock] = current->sys_id;
  }
}

}  // namespace tickplan
