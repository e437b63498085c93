// Least Laxity First, and the least-laxity choice that Maximum Urgency
// First shares.
#ifndef TICKPLAN_POLICIES_LLF_H_
#define TICKPLAN_POLICIES_LLF_H_

#include <cstdint>

#include "skiplist/skiplist.h"
#include "taskset/task.h"

namespace tickplan {

/// The utilisation test and its verdict; every task in the priority list.
void llf_setup();
/// Does nothing.
void llf_finish();
/// Blocks the waiting tasks of the group that can no longer meet their
/// deadline, and returns the first eligible task of least laxity in the
/// group's order, or the idle task.
task* least_laxity(int16_t group);
/// Blocks the waiting tasks of the group that can no longer meet their
/// deadline, as `least_laxity` does, without choosing among the others.
void settle_group(int16_t group);
/// The last tick up to which no waiting task of the group falls below the
/// laxity `threshold`, nor below zero.
int32_t group_holds_until(int16_t group, int32_t threshold);
/// Makes the current task's laxity its aged one if it waits, and tells
/// whether it is idle or running, which a choice of it must be to hold
/// into later ticks.
bool current_can_hold();
/// The least-laxity choice, or the current task on a tie of laxities; the
/// choice holds while no waiting task's laxity falls below the current
/// task's, nor below zero.
task* llf_select();

}  // namespace tickplan

#endif  // TICKPLAN_POLICIES_LLF_H_
