#include "driver/clock.h"

#include <algorithm>
#include <cstring>

#include "policies/waiting.h"
#include "skiplist/skiplist.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

// Sets the task's state, keeping its group's ring of waiting tasks up to
// date: a task that waits on, as a running task released anew does, is
// filed again under its new key.
[[gnu::always_inline]] inline void set_state(task* t, int16_t state) {
  int16_t was = t->state;
  t->state = state;
  if (t->group == 0) return;
  wait_ring& ring = run.waiting[static_cast<std::size_t>(t->group)];
  auto r = static_cast<std::size_t>(t->rank);
  if (was == TASK_READY) wait_remove(ring, r);
  if (state == TASK_READY) wait_insert(ring, r, waiting_key(*t));
}

// Charges the tick just past to the current task; an instance with nothing
// left to run is complete, and the processor falls idle without a switch.
void settle_current() {
  task* current = run.current;
  if (current == run.idle_task) return;
  if (--current->remaining != 0) return;
  set_state(current, TASK_DONE);
  ++current->completed;
  run.choice_holds_until = -1;
  if (run.events->completion != nullptr) run.events->completion(*current);
  run.current = run.idle_task;
}

// Releases a new instance of the task.
[[gnu::always_inline]] inline void start_instance(task* t) {
  t->remaining = t->exec_time;
  t->deadline = static_cast<int16_t>(now() + t->period);
  ++t->instance;
  t->laxity =
      static_cast<int16_t>(t->period - t->exec_time + run.policy->laxity_bonus);
  // Aged once in the tick of its release, as every tick it waits.
  t->laxity_base = t->laxity - 1 + now();
  set_state(t, TASK_READY);
}

// The key under which a due task goes back into the release list: its
// next deadline, computed as start_instance computes it.
int32_t next_release_key(const task& t) {
  return sched_key(static_cast<int16_t>(run.clock + t.period), t.sys_id);
}

// Returns whether the due entries, from `first` up to the first key not
// below `limit`, keep their order and stay before the rest of the list
// under their new keys. Then new keys can be written in place: a skip list's
// links follow from its order and its nodes' levels alone.
bool due_keep_their_places(const skipnode* first, int32_t limit) {
  int32_t last = INT32_MIN;
  const skipnode* x = first;
  for (; x->key < limit; x = x->forward[0]) {
    int32_t key = next_release_key(*x->item);
    if (key <= last) return false;
    last = key;
  }
  return last < x->key;
}

// Serves the deadlines and releases that have come: those are the release
// list's first entries, since each task's next release time is also its
// instance's deadline. First every unfinished instance is reported (a task
// not yet released, at tick 0, has none), then each task is released and
// goes back into the list under its new deadline, which is also its next
// release time.
void serve_due() {
  skipnode* first = first_node(run.release_list);
  if (node_time(first) > run.clock) return;
  const int32_t limit = sched_key(static_cast<int16_t>(run.clock + 1), 0);
  if (void (*failure)(const task&) = run.events->failure) {
    for (const skipnode* x = first; x->key < limit; x = x->forward[0]) {
      const task* t = x->item;
      if (t->state != TASK_DONE && t->instance != 0) failure(*t);
    }
  }
  void (*release)(const task&) = run.events->release;
  run.choice_holds_until = -1;
  if (due_keep_their_places(first, limit)) {
    for (skipnode* x = first; x->key < limit; x = x->forward[0]) {
      task* t = x->item;
      start_instance(t);
      x->key = sched_key(t->deadline, t->sys_id);
      if (release != nullptr) release(*t);
    }
    return;
  }
  if (first->forward[0]->key >= limit) {
    task* t = first->item;
    start_instance(t);
    sl_rekey_first(run.release_list, sched_key(t->deadline, t->sys_id));
    if (release != nullptr) release(*t);
    return;
  }
  skipnode* due = sl_cut_below(run.release_list, limit);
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
  // A task that waits already keeps its base.
  if (left->state != TASK_READY) left->laxity_base = left->laxity + run.clock;
  set_state(left, TASK_READY);
  run.current = chosen;
  set_state(chosen, TASK_RUNNING);
}

// Runs through the ticks after this one on which nothing can happen: no
// task is due, the current task does not complete, the dispatcher's choice
// holds. Each of them only holds the current task and charges it a tick.
void pass_quiet_ticks() {
  if (run.choice_holds_until <= run.clock) return;
  task* current = run.current;
  int next = node_time(first_node(run.release_list));
  next = std::min(next, run.choice_holds_until + 1);
  next = std::min(next, run.max_time + 1);
  if (current != run.idle_task)
    next = std::min(next, run.clock + current->remaining);
  int quiet = next - run.clock - 1;
  if (quiet <= 0) return;
  if (current != run.idle_task)
    current->remaining = static_cast<int16_t>(current->remaining - quiet);
  if (run.keep_timeline)
    std::memset(run_space.timeline.data() + run.clock + 1, current->sys_id,
                static_cast<std::size_t>(quiet));
  run.clock = static_cast<int16_t>(run.clock + quiet);
}

}  // namespace

void run_clock() {
  void (*holder)(const task&) = run.events->holder;
  run.clock = 0;
  // Every task stays in the lists for the whole run, so lists that are
  // empty now stay empty.
  if (sl_empty(run.prio_list) && sl_empty(run.release_list)) return;
  for (; run.clock <= run.max_time; ++run.clock) {
    settle_current();
    serve_due();
    dispatch();
    if (run.keep_timeline)
      run_space.timeline[static_cast<std::size_t>(run.clock)] =
          run.current->sys_id;
    // A holder hook hears of every tick; without one, quiet ticks pass at
    // once.
    if (holder != nullptr) {
      holder(*run.current);
    } else {
      pass_quiet_ticks();
    }
  }
}

}  // namespace tickplan
