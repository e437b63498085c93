#include "policies/rm.h"

#include <array>
#include <bit>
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

namespace {

// Files the priority order where the choice finds it at once: the rank of
// each task, and for every byte of the mask of unfinished slots the ranks it
// stands for, each value made from the one without its lowest bit.
void rank_priorities() {
  std::array<uint32_t, MAX_TASKS + 1> rank_bit{};
  std::size_t rank = 0;
  for (skipnode* x = first_node(run().prio_list); x != NIL; x = x->forward[0]) {
    run_space().by_rank[rank] = x->item;
    rank_bit[static_cast<std::size_t>(x->item - run().task_table.data())] =
        uint32_t{1} << rank;
    ++rank;
  }
  for (std::size_t k = 0; k < PRIORITY_BYTES; ++k) {
    uint32_t* bits = run_space().rank_bits[k];
    bits[0] = 0;
    for (unsigned value = 1; value < 256; ++value) {
      std::size_t slot =
          1 + 8 * k + static_cast<std::size_t>(std::countr_zero(value));
      bits[value] = bits[value & (value - 1)] | rank_bit[slot];
    }
  }
}

// Returns the task of the lowest rank among the unfinished ones, or none.
// Rate Monotonic blocks no task, so the unfinished tasks are the ready and
// the running one.
task* first_unfinished() {
  uint32_t slots = run().unfinished >> 1;
  uint32_t ranks = 0;
  for (std::size_t k = 0; k < PRIORITY_BYTES; ++k, slots >>= 8)
    ranks |= run_space().rank_bits[k][slots & 0xff];
  if (ranks == 0) return nullptr;
  return run_space().by_rank[static_cast<std::size_t>(std::countr_zero(ranks))];
}

}  // namespace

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
  rank_priorities();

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

task* rm_select() {
  return hold_choice(first_unfinished());
}

}  // namespace tickplan
