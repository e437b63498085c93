#include "policies/edf.h"

#include "policies/dispatch.h"
#include "policies/load.h"
#include "taskset/run_state.h"

namespace tickplan {

void edf_setup() {
  float load = 0.0f;
  print_full_bound();
  // The release list holds every task under its deadline already: in
  // that order, passing over the instances that are done, it is the
  // priority order.
  sl_free(run.prio_list);
  run.prio_list = run.release_list;
  queue_first_releases(&task::deadline);
  for (int slot = 1; slot <= run.n_tasks; ++slot) {
    load = add_load(load, utilisation(run.task_table[slot]));
  }
  print_total_load(load);
  print_verdict(load > 1.0f ? schedulability::is_not : schedulability::is);
}

void edf_finish() {}

// Nothing but a release or a completion changes which task is first and
// ready, so the choice holds until one comes.
task* select_first_ready() {
  run.choice_holds_until = LAST_TIME;
  task* candidate = first_ready(run.prio_list);
  return keep_on_tie(candidate != nullptr ? candidate : run.idle_task);
}

}  // namespace tickplan
