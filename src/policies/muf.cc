#include "policies/muf.h"

#include <algorithm>

#include "policies/dispatch.h"
#include "policies/llf.h"
#include "policies/load.h"
#include "skiplist/skiplist.h"
#include "taskset/fail.h"
#include "taskset/output.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

// Asks whether to go on after a HIGH task that does not fit; returns false
// on a refusal: an empty line or one that begins with n or N. The end of
// input lets the run go on, and so does a run that has no input to ask.
bool continue_anyway() {
  out_printf("\nContinue anyway? (y/[N]) ");
  out_flush();
  if (run().in == nullptr) return true;
  int first = std::getc(run().in);
  int c = first;
  while (c != '\n' && c != EOF) c = std::getc(run().in);
  return !(first == '\n' || first == 'n' || first == 'N');
}

// Reports a HIGH task that does not fit and asks whether to go on; a
// refusal ends the run at once, with status 0.
void reject_critical(const task& t) {
  out_printf(
      "WARNING at %d: Highly critical task %c (\"%s\"),\t\t\t\t\tfound NOT Schedulable!!",
      now(), t.sys_id, t.name);
  if (!continue_anyway()) throw run_exit{0};
}

// Takes the tasks into the two groups in rate-monotonic order, the HIGH
// tasks into the critical set while their summed load fits; returns the
// critical load and adds every task's load to the total.
float split_groups(skiplist* rm_order_list, float& total) {
  float high = 0.0f;
  float critical = 0.0f;
  bool accepting = true;
  for (skipnode* x = first_node(rm_order_list); x != NIL; x = x->forward[0]) {
    task* t = x->item;
    // Each utilisation is rounded to single precision before it is added.
    double u = static_cast<float>(utilisation(*t));
    total = add_load(total, u);
    if (t->criticality != 1) {
      queue_task(run().low_list, t->period, t);
      continue;
    }
    high = add_load(high, u);
    if (high <= 1.0f && accepting) {
      critical = high;
      out_printf("\t%s,\n", t->name);
      queue_task(run().high_list, t->period, t);
    } else {
      accepting = false;
      reject_critical(*t);
      queue_task(run().low_list, t->period, t);
    }
  }
  return critical;
}

}  // namespace

void muf_setup() {
  float total = 0.0f;
  print_full_bound();
  skiplist* rm_order_list = new_list('T');
  run().high_list = run().prio_list;
  run().high_list->tag = 'H';
  run().low_list = new_list('L');
  queue_first_releases(&task::laxity);
  for (int slot = 1; slot <= run().n_tasks; ++slot) {
    task* t = &run().task_table[slot];
    queue_task(rm_order_list, t->period, t);
  }

  out_printf("Critical set is composed of\n");
  float critical = split_groups(rm_order_list, total);
  sl_free(rm_order_list);

  make_group(run().high_list, 1);
  make_group(run().low_list, 2);
  print_critical_load(critical, total);
  print_verdict(total > 1.0f ? schedulability::is_not : schedulability::may_be);
}

void muf_finish() {}

// Both groups are searched whenever the dispatcher is asked, so that late
// tasks of both are reported whichever group is served. The current
// task stays the choice while no waiting critical task's laxity falls below
// its own (when it is critical) or below the idle task's (when it is not),
// no other waiting task's below its own, and no task is lost.
task* muf_select() {
  // The other group is settled all the same, after the critical one.
  task* h = least_laxity(1);
  task* best = h;
  if (h != run().idle_task) {
    settle_group(2);
  } else {
    best = least_laxity(2);
  }
  bool can_hold = current_can_hold();
  task* chosen = keep_on_tie(best);
  int32_t holds = run().clock;
  if (chosen == run().current && can_hold) {
    int32_t own =
        run().current == run().idle_task ? IDLE_LAXITY : run().current->laxity;
    if (run().current->group == 1) {
      holds = std::min(group_holds_until(1, own), group_holds_until(2, 0));
    } else {
      holds = std::min(group_holds_until(1, IDLE_LAXITY),
                       group_holds_until(2, own));
    }
    holds = std::min<int32_t>(holds, LAST_TIME);
  }
  run().choice_holds_until = static_cast<int16_t>(holds);
  return chosen;
}

}  // namespace tickplan
