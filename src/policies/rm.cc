#include "policies/rm.h"

#include <cmath>
#include <cstdio>

#include "policies/load.h"
#include "skiplist/skiplist.h"
#include "taskset/task.h"

namespace tickplan {

float rm_bound(int n) {
  double count = n;
  return static_cast<float>((std::pow(2.0, 1.0 / count) - 1.0) * count);
}

void rm_setup() {
  float total = 0.0f;
  float critical = 0.0f;
  deadline_list = sl_new();
  deadline_list->tag = 'D';
  float bound = rm_bound(n_tasks);
  std::fprintf(out_stream,
               "which has a schedulability bound of %s%% for %d tasks.\n",
               load_percent(bound).c_str(), n_tasks);
  for (int slot = 1; slot <= n_tasks; ++slot) {
    task* t = &task_table[slot];
    t->key_ref = &task::period;
    queue_task(prio_list, t->period, t);
    queue_task(release_list, 0, t);
  }

  // The critical set: the longest run from the head of the priority order
  // whose load stays strictly below the bound.
  std::fprintf(out_stream, "Critical set is composed of\n");
  for (skipnode* x = first_node(prio_list); x != NIL; x = x->forward()[0]) {
    total = add_load(total, utilisation(*x->item));
    if (total < bound) {
      critical = total;
      std::fprintf(out_stream, "\t%s,\n", x->item->name);
    }
  }
  print_critical_load(critical, total);

  const char* verdict = total <= bound  ? VERDICT_IS
                        : total > 1.0f ? VERDICT_IS_NOT
                                       : "WARNING: the whole task set MAY NOT be";
  print_verdict(verdict, "RM");
}

void rm_finish() {}

}  // namespace tickplan
