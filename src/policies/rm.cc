#include "policies/rm.h"

#include <cmath>

#include "policies/dispatch.h"
#include "policies/load.h"
#include "skiplist/skiplist.h"
#include "taskset/output.h"
#include "taskset/run_state.h"

namespace tickplan {

float rm_bound(int n) {
  double count = n;
  return static_cast<float>((std::pow(2.0, 1.0 / count) - 1.0) * count);
}

schedulability rm_verdict(float total, float bound) {
  return total <= bound ? schedulability::is
         : total > 1.0f ? schedulability::is_not
                        : schedulability::may_not_be;
}

void rm_setup() {
  float total = 0.0f;
  float critical = 0.0f;
  float bound = rm_bound(run().n_tasks);
  if (printing()) {
    out_printf("which has a schedulability bound of %s%% for %d tasks.\n",
               load_percent(bound).c_str(), run().n_tasks);
  }
  queue_first_releases(&task::period);
  for (int slot = 1; slot <= run().n_tasks; ++slot) {
    task* t = &run().task_table[slot];
    queue_task(run().prio_list, t->period, t);
  }

  // The critical set: the longest run from the head of the priority order
  // whose load stays strictly below the bound.
  out_printf("Critical set is composed of\n");
  for (skipnode* x = first_node(run().prio_list); x != NIL; x = x->forward[0]) {
    total = add_load(total, utilisation(*x->item));
    if (total < bound) {
      critical = total;
      out_printf("\t%s,\n", x->item->name);
    }
  }
  print_critical_load(critical, total);
  print_verdict(rm_verdict(total, bound));
}

void rm_finish() {}

// In an overload the first tasks are seldom done, so the walk is short.
task* rm_select() {
  return hold_choice(first_ready_in(run().prio_list));
}

}  // namespace tickplan
