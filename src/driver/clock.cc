#include "driver/clock.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "policies/waiting.h"
#include "report/run_lines.h"
#include "taskset/output.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

// The loops below are made in four kinds, each fixed for a whole run, so
// that a loop tests nothing that its run cannot need: `laxity` when the
// policy chooses by laxity and keeps rings of waiting tasks, `full` when
// someone hears of releases, completions or each tick's holder, or reads
// the timeline. A sweep's tests hear of faults only. The full kind comes
// once more with `lines`, for the text report, whose failure lines the
// clock prints a tick's at once instead of calling the hook for each.

// Sets the task's state, keeping its group's ring of waiting tasks up to
// date: a task that waits on, as a running task released anew does, is
// filed again under its new key.
template <bool laxity>
[[gnu::always_inline]] inline void set_state(task* t, int16_t state) {
  int16_t was = t->state;
  t->state = state;
  if constexpr (laxity) {
    if (t->group == 0) return;
    wait_ring& ring = run().waiting[static_cast<std::size_t>(t->group)];
    auto r = static_cast<std::size_t>(t->rank);
    if (was == TASK_READY) wait_remove(ring, r);
    if (state == TASK_READY) wait_insert(ring, r, waiting_key(*t));
  }
}

// Charges the tick just past to the current task; an instance with nothing
// left to run is complete, and the processor falls idle without a switch.
template <bool laxity, bool full>
[[gnu::always_inline]] inline void settle_current(const event_hooks& hooks) {
  task* current = run().current;
  if (current == run().idle_task) return;
  if (--current->remaining != 0) return;
  set_state<laxity>(current, TASK_DONE);
  run().unfinished &= ~current->slot_bit;
  ++current->completed;
  run().choice_holds_until = -1;
  if constexpr (full) {
    if (hooks.completion != nullptr) hooks.completion(*current);
  }
  run().current = run().idle_task;
}

// Releases a new instance of the task.
template <bool laxity>
[[gnu::always_inline]] inline void start_instance(task* t) {
  t->remaining = t->exec_time;
  t->deadline = static_cast<int16_t>(now() + t->period);
  ++t->instance;
  // Only the laxity policies read the laxities.
  if constexpr (laxity) {
    t->laxity = static_cast<int16_t>(t->period - t->exec_time +
                                     run().policy->laxity_bonus);
    // Aged once in the tick of its release, as every tick it waits.
    t->laxity_base = t->laxity - 1 + now();
  }
  set_state<laxity>(t, TASK_READY);
}

// Returns the least next release time of the table: the next tick on which
// tasks are due.
int16_t least_release() {
  int16_t least = LAST_TIME;
  for (int16_t t : run_space().next_release) least = std::min(least, t);
  return least;
}

// Returns the slot of the first letter among the mask's slots, which must
// not be empty: the highest, as the file's first task, letter a, has the
// last slot.
std::size_t first_letter_slot(uint32_t mask) {
  return static_cast<std::size_t>(31 - std::countl_zero(mask));
}

// Serves the deadlines and releases that have come: the tasks in the wheel's
// bucket of this tick, since each task's next release time is also its
// instance's deadline. First every unfinished instance is reported (a task
// not yet released, at tick 0, has none), then each task is released and
// filed under its new deadline, which is also its next release time; both
// in letter order where a hook hears them.
template <bool laxity, bool full, bool lines>
[[gnu::always_inline]] inline void serve_due(const event_hooks& hooks) {
  if (run().next_due > run().clock) return;
  uint32_t& bucket =
      run_space().release_wheel[static_cast<std::size_t>(run().clock) &
                                run_space().wheel_mask];
  const uint32_t due = bucket;
  bucket = 0;
  if constexpr (lines) {
    if (uint32_t failing = due & run().unfinished; failing != 0)
      print_tick_failures(failing);
  } else if (hooks.failure != nullptr) {
    for (uint32_t left = due & run().unfinished; left != 0;) {
      std::size_t slot = first_letter_slot(left);
      left &= ~(uint32_t{1} << slot);
      hooks.failure(run().task_table[slot]);
    }
  }
  run().unfinished |= due;
  run().choice_holds_until = -1;
  // Only the release hook hears the order; a waiting ring files its tasks
  // by key whatever the order, so without the hook the lowest slot goes
  // first, which is the cheaper to find.
  for (uint32_t left = due; left != 0;) {
    std::size_t slot;
    if constexpr (full) {
      slot = first_letter_slot(left);
      left &= ~(uint32_t{1} << slot);
    } else {
      slot = static_cast<std::size_t>(std::countr_zero(left));
      left &= left - 1;
    }
    task* t = &run().task_table[slot];
    start_instance<laxity>(t);
    run_space().next_release[slot] = t->deadline;
    run_space().release_wheel[static_cast<std::size_t>(t->deadline) &
                              run_space().wheel_mask] |= t->slot_bit;
    if constexpr (full) {
      if (hooks.release != nullptr) hooks.release(*t);
    }
  }
  run().next_due = least_release();
}

// Gives the processor to the dispatcher's choice, counting a switch when
// that is another task than the current one. While the last choice holds,
// the dispatcher would choose the current task again and is not asked.
template <bool laxity>
[[gnu::always_inline]] inline void dispatch() {
  if (run().clock <= run().choice_holds_until) return;
  task* chosen = run().policy->select();
  if (chosen == run().current) return;
  ++run().ctx_switches;
  task* left = run().current;
  // A task that waits already keeps its base.
  if constexpr (laxity) {
    if (left->state != TASK_READY)
      left->laxity_base = left->laxity + run().clock;
  }
  set_state<laxity>(left, TASK_READY);
  run().current = chosen;
  set_state<laxity>(chosen, TASK_RUNNING);
}

// Runs through the ticks after this one on which nothing can happen: no
// task is due, the current task does not complete, the dispatcher's choice
// holds. Each of them only holds the current task and charges it a tick.
template <bool full>
[[gnu::always_inline]] inline void pass_quiet_ticks() {
  if (run().choice_holds_until <= run().clock) return;
  task* current = run().current;
  int next = run().next_due;
  next = std::min(next, run().choice_holds_until + 1);
  next = std::min(next, run().max_time + 1);
  if (current != run().idle_task)
    next = std::min(next, run().clock + current->remaining);
  int quiet = next - run().clock - 1;
  if (quiet <= 0) return;
  if (current != run().idle_task)
    current->remaining = static_cast<int16_t>(current->remaining - quiet);
  if constexpr (full) {
    if (run().keep_timeline)
      std::memset(run_space().timeline.data() + run().clock + 1,
                  current->sys_id, static_cast<std::size_t>(quiet));
  }
  run().clock = static_cast<int16_t>(run().clock + quiet);
}

// The tick loop of one kind. The hooks and the timeline switch stay as the
// run began, so they are read once.
template <bool laxity, bool full, bool lines = false>
void tick_loop(const event_hooks& hooks) {
  const bool keep_timeline = run().keep_timeline;
  for (; run().clock <= run().max_time; ++run().clock) {
    settle_current<laxity, full>(hooks);
    serve_due<laxity, full, lines>(hooks);
    dispatch<laxity>();
    if constexpr (full) {
      if (keep_timeline)
        run_space().timeline[static_cast<std::size_t>(run().clock)] =
            run().current->sys_id;
      // A holder hook hears of every tick; without one, quiet ticks pass
      // at once.
      if (hooks.holder != nullptr) {
        hooks.holder(*run().current);
        continue;
      }
    }
    pass_quiet_ticks<full>();
  }
}

}  // namespace

void run_clock() {
  const event_hooks hooks = *run().events;
  run().clock = 0;
  // A set without tasks has nothing to run.
  if (run().n_tasks == 0) return;
  const bool full = run().keep_timeline || hooks.release != nullptr ||
                    hooks.completion != nullptr || hooks.holder != nullptr;
  // The text report's failure lines are printed by the clock itself, a
  // tick's lines at once.
  const bool lines = full && hooks.failure == print_failure && printing();
  if (run().policy->by_laxity) {
    if (lines) return tick_loop<true, true, true>(hooks);
    full ? tick_loop<true, true>(hooks) : tick_loop<true, false>(hooks);
  } else {
    if (lines) return tick_loop<false, true, true>(hooks);
    full ? tick_loop<false, true>(hooks) : tick_loop<false, false>(hooks);
  }
}

}  // namespace tickplan
