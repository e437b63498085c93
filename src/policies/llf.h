// Least Laxity First, and the ageing least-laxity search that Maximum
// Urgency First shares.
#ifndef TICKPLAN_POLICIES_LLF_H_
#define TICKPLAN_POLICIES_LLF_H_

#include "skiplist/skiplist.h"
#include "taskset/task.h"

namespace tickplan {

/// The utilisation test and its verdict; every task in the priority list.
void llf_setup();
/// Does nothing.
void llf_finish();
/// Ages the waiting tasks of the list, blocks those that can no longer meet
/// their deadline, and returns the first eligible task of least laxity, or
/// the idle task.
task* least_laxity(skiplist* list);
/// The least-laxity choice, or the current task on a tie of laxities.
task* llf_select();

}  // namespace tickplan

#endif  // TICKPLAN_POLICIES_LLF_H_
