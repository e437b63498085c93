// Earliest Deadline First, and the first-ready dispatcher that Rate
// Monotonic shares.
#ifndef TICKPLAN_POLICIES_EDF_H_
#define TICKPLAN_POLICIES_EDF_H_

#include "taskset/task.h"

namespace tickplan {

/// The utilisation test and its verdict; every task in the priority list,
/// in letter order.
void edf_setup();
/// Does nothing.
void edf_finish();
/// The first ready task by the waiting keys, the current task on a tie of
/// key values, or the idle task; the choice holds until a release or a
/// completion.
task* select_first_ready();
/// The waiting key of EDF: the earliest deadline first, then the first
/// letter, as the release list orders instances not yet done.
int32_t deadline_key(const task& t);

}  // namespace tickplan

#endif  // TICKPLAN_POLICIES_EDF_H_
