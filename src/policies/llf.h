// Least Laxity First, and the ageing least-laxity search that Maximum
// Urgency First shares.
#ifndef TICKPLAN_POLICIES_LLF_H_
#define TICKPLAN_POLICIES_LLF_H_

#include <cstdint>

#include "skiplist/skiplist.h"
#include "taskset/task.h"

namespace tickplan {

/// What a least-laxity search saw of the waiting tasks of one list.
struct laxity_group {
  /// The least `laxity_base` of the tasks still waiting; NO_WAITING when
  /// none waits.
  int32_t least_base;
  /// Whether the list holds the current task.
  bool holds_current;
};

/// The `least_base` of a group in which no task waits.
inline constexpr int32_t NO_WAITING = INT32_MAX;

/// The utilisation test and its verdict; every task in the priority list.
void llf_setup();
/// Does nothing.
void llf_finish();
/// Ages the waiting tasks of the list, blocks those that can no longer meet
/// their deadline, and returns the first eligible task of least laxity, or
/// the idle task; tells what it saw in `group`.
task* least_laxity(skiplist* list, laxity_group& group);
/// The last tick up to which no waiting task of the group falls below the
/// laxity `threshold`, nor below zero.
int32_t group_holds_until(const laxity_group& group, int32_t threshold);
/// Whether the current task is idle or running (not waiting nor blocked),
/// which a choice of it must be to hold into later ticks.
bool current_can_hold();
/// The least-laxity choice, or the current task on a tie of laxities; the
/// choice holds while no waiting task's laxity falls below the current
/// task's, nor below zero.
task* llf_select();

}  // namespace tickplan

#endif  // TICKPLAN_POLICIES_LLF_H_
