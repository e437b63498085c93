#include "policies/llf.h"

#include <algorithm>
#include <bit>

#include "policies/dispatch.h"
#include "policies/load.h"
#include "policies/waiting.h"
#include "taskset/run_state.h"

namespace tickplan {

void llf_setup() {
  float load = 0.0f;
  print_full_bound();
  queue_first_releases(&task::laxity);
  for (int slot = 1; slot <= run().n_tasks; ++slot) {
    task* t = &run().task_table[slot];
    load = add_load(load, utilisation(*t));
    // One key for all: the list stands in letter order for the whole run.
    queue_task(run().prio_list, 0, t);
  }
  make_group(run().prio_list, 1);
  print_total_load(load);
  print_verdict(load > 1.0f ? schedulability::is_not : schedulability::is);
}

void llf_finish() {}

namespace {

// Each waiting task waits one more tick, so its laxity falls by one (a
// waiting task's laxity is its base minus the clock); those below zero,
// the first ones of the ring, will lose their deadline. They are reported
// in the order of the group's priority list, as a walk of that list would
// meet them, and blocked until their next release.
[[gnu::noinline]] void lose_late_tasks(std::size_t g) {
  const int32_t clock = run().clock;
  const int32_t below = clock * RANK_ROOM;
  wait_ring& ring = run().waiting[g];
  uint32_t late = 0;
  for (std::size_t r = ring.next[WAIT_RING]; ring.keys[r] < below;
       r = ring.next[r]) {
    late |= uint32_t{1} << r;
    wait_remove(ring, r);
  }
  for (; late != 0; late &= late - 1) {
    task* t =
        run().group_tasks[g][static_cast<std::size_t>(std::countr_zero(late))];
    t->laxity = static_cast<int16_t>(t->laxity_base - clock);
    if (run().events->lost != nullptr) run().events->lost(*t);
    t->state = TASK_BLOCKED;
  }
}

// Blocks the late tasks at the head of the group's ring and returns its
// least waiting key, which it keeps for the hold of the choice.
inline int32_t settle_in(std::size_t g) {
  int32_t least = wait_least(run().waiting[g]);
  if (least < run().clock * RANK_ROOM) {
    lose_late_tasks(g);
    least = wait_least(run().waiting[g]);
  }
  run().least_waiting_key[g] = least;
  return least;
}

// The first of least laxity among the waiting tasks has the least waiting
// key; it is compared with the running task of the group, as a walk of the
// group's list would compare them. A task never beats the idle task's
// laxity, which stands above all.
inline task* least_laxity_in(int16_t group) {
  auto g = static_cast<std::size_t>(group);
  int32_t least = settle_in(g);
  task* best = run().idle_task;
  if (least != INT32_MAX) {
    task* w =
        run().group_tasks[g][static_cast<std::size_t>(least & (RANK_ROOM - 1))];
    w->laxity = static_cast<int16_t>(w->laxity_base - run().clock);
    if (w->laxity < best->laxity) best = w;
  }
  task* c = run().current;
  if (c->group == group && c->state == TASK_RUNNING) {
    if (c->laxity < best->laxity ||
        (c->laxity == best->laxity && best != run().idle_task &&
         c->rank < best->rank)) {
      best = c;
    }
  }
  return best;
}

}  // namespace

task* least_laxity(int16_t group) {
  return least_laxity_in(group);
}

void settle_group(int16_t group) {
  settle_in(static_cast<std::size_t>(group));
}

// A waiting task's laxity at tick T is its base minus T; it stays at or
// above the threshold through tick base - threshold, and at or above zero
// through tick base.
int32_t group_holds_until(int16_t group, int32_t threshold) {
  int32_t least = run().least_waiting_key[static_cast<std::size_t>(group)];
  if (least == INT32_MAX) return LAST_TIME;
  return (least >> 5) - (threshold > 0 ? threshold : 0);
}

bool current_can_hold() {
  task* c = run().current;
  if (c == run().idle_task) return true;
  if (c->state == TASK_READY)
    c->laxity = static_cast<int16_t>(c->laxity_base - run().clock);
  return c->state == TASK_RUNNING;
}

// Waiting tasks all age alike and the running task not at all, so the
// current task stays the choice until the least waiting laxity falls below
// its own (the idle task's stands above all), and no task is lost before.
task* llf_select() {
  task* best = least_laxity_in(1);
  bool can_hold = current_can_hold();
  task* chosen = keep_on_tie(best);
  int32_t holds = run().clock;
  if (chosen == run().current && can_hold) {
    int32_t threshold =
        run().current == run().idle_task ? IDLE_LAXITY : run().current->laxity;
    holds = std::min<int32_t>(group_holds_until(1, threshold), LAST_TIME);
  }
  run().choice_holds_until = static_cast<int16_t>(holds);
  return chosen;
}

}  // namespace tickplan
