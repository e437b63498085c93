#include "policies/edf.h"

#include <bit>
#include <cstdint>

#include "policies/dispatch.h"
#include "policies/load.h"
#include "taskset/run_state.h"

namespace tickplan {

void edf_setup() {
  float load = 0.0f;
  print_full_bound();
  queue_first_releases(&task::deadline);
  for (int slot = 1; slot <= run().n_tasks; ++slot) {
    load = add_load(load, utilisation(run().task_table[slot]));
  }
  print_total_load(load);
  print_verdict(load > 1.0f ? schedulability::is_not : schedulability::is);
}

void edf_finish() {}

namespace {

// Returns the released, unfinished instance of the earliest deadline, the
// first letter among equal ones, or none. The tasks are taken in letter
// order, from the highest slot, so that only an earlier deadline displaces
// the one found.
task* earliest_unfinished() {
  task* best = nullptr;
  for (uint32_t left = run().unfinished; left != 0;) {
    auto slot = static_cast<std::size_t>(31 - std::countl_zero(left));
    left &= ~(uint32_t{1} << slot);
    task* t = &run().task_table[slot];
    if (best == nullptr || t->deadline < best->deadline) best = t;
  }
  return best;
}

}  // namespace

task* select_first_ready() {
  return hold_choice(earliest_unfinished());
}

}  // namespace tickplan
