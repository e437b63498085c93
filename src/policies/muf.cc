#include "policies/muf.h"

#include <cstdio>

#include "driver/clock.h"
#include "policies/edf.h"
#include "policies/llf.h"
#include "policies/load.h"
#include "skiplist/skiplist.h"
#include "taskset/fail.h"

namespace tickplan {

namespace {

// Asks whether to go on after a HIGH task that does not fit; returns false
// on a refusal: an empty line or one that begins with n or N. The end of
// input lets the run go on.
bool continue_anyway() {
  std::fprintf(out_stream, "\nContinue anyway? (y/[N]) ");
  std::fflush(out_stream);
  int first = std::getc(in_stream);
  int c = first;
  while (c != '\n' && c != EOF) c = std::getc(in_stream);
  return !(first == '\n' || first == 'n' || first == 'N');
}

// Reports a HIGH task that does not fit and asks whether to go on; a
// refusal ends the run at once.
void reject_critical(const task& t) {
  std::fprintf(out_stream,
               "WARNING at %d: Highly critical task %c (\"%s\"),\t\t\t\t\tfound "
               "NOT Schedulable!!%s",
               now(), t.sys_id, t.name, msg_suffix);
  if (!continue_anyway()) throw run_exit{finish_output(0)};
}

}  // namespace

void muf_setup() {
  float total = 0.0f;
  float high = 0.0f;
  float critical = 0.0f;
  bool accepting = true;
  print_full_bound();
  deadline_list = sl_new();
  deadline_list->tag = 'D';
  skiplist* rm_order_list = sl_new();
  rm_order_list->tag = 'T';
  high_list = prio_list;
  high_list->tag = 'H';
  low_list = sl_new();
  low_list->tag = 'L';
  for (int slot = 1; slot <= n_tasks; ++slot) {
    task* t = &task_table[slot];
    t->key_ref = &task::laxity;
    queue_task(rm_order_list, t->period, t);
    queue_task(release_list, 0, t);
  }

  std::fprintf(out_stream, "Critical set is composed of\n");
  try {
    for (skipnode* x = first_node(rm_order_list); x != NIL;
         x = x->forward()[0]) {
      task* t = x->item;
      // Each utilisation is rounded to single precision before it is added.
      double u = static_cast<float>(utilisation(*t));
      total = add_load(total, u);
      if (t->criticality != 1) {
        queue_task(low_list, t->period, t);
        continue;
      }
      high = add_load(high, u);
      if (high <= 1.0f && accepting) {
        critical = high;
        std::fprintf(out_stream, "\t%s,\n", t->name);
        queue_task(high_list, t->period, t);
      } else {
        accepting = false;
        reject_critical(*t);
        queue_task(low_list, t->period, t);
      }
    }
  } catch (const run_exit&) {
    sl_free(rm_order_list);
    throw;
  }
  sl_free(rm_order_list);

  print_critical_load(critical, total);
  print_verdict(total > 1.0f ? VERDICT_IS_NOT
                             : "So, the whole task set MAY BE",
                "MUF");
}

void muf_finish() {}

task* muf_select() {
  task* h = least_laxity(high_list);
  task* l = least_laxity(low_list);
  return keep_on_tie(h != idle_task ? h : l);
}

}  // namespace tickplan
