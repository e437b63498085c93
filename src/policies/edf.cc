#include "policies/edf.h"

#include "policies/dispatch.h"
#include "policies/load.h"
#include "taskset/run_state.h"

namespace tickplan {

void edf_setup() {
  float load = 0.0f;
  print_full_bound();
  queue_first_releases(&task::deadline);
  for (int slot = 1; slot <= run.n_tasks; ++slot) {
    task* t = &run.task_table[slot];
    load = add_load(load, utilisation(*t));
    // One key for all: ranks in letter order break ties of deadlines.
    queue_task(run.prio_list, 0, t);
  }
  make_group(run.prio_list, 1);
  print_total_load(load);
  print_verdict(load > 1.0f ? schedulability::is_not : schedulability::is);
}

void edf_finish() {}

// Nothing but a release or a completion changes which task is first and
// ready, so the choice holds until one comes.
task* select_first_ready() {
  run.choice_holds_until = LAST_TIME;
  task* candidate = first_ready();
  return keep_on_tie(candidate != nullptr ? candidate : run.idle_task);
}

int32_t deadline_key(const task& t) {
  return t.deadline * RANK_ROOM + t.rank;
}

}  // namespace tickplan
