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
// first letter among equal ones, or none. The deadlines are those of the
// release table; the slots are taken upwards, so that on a tie the higher
// slot, the earlier letter, displaces the one found. No task has slot 0.
task* earliest_unfinished() {
  const auto& deadline = run_space().next_release;
  int earliest = LAST_TIME + 1;
  std::size_t best = 0;
  for (uint32_t left = run().unfinished; left != 0; left &= left - 1) {
    auto slot = static_cast<std::size_t>(std::countr_zero(left));
    if (deadline[slot] <= earliest) {
      earliest = deadline[slot];
      best = slot;
    }
  }
  return best == 0 ? nullptr : &run().task_table[best];
}

}  // namespace

task* select_first_ready() {
  return hold_choice(earliest_unfinished());
}

}  // namespace tickplan
