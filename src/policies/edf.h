// Earliest Deadline First, and the first-ready dispatcher that Rate
// Monotonic shares.
#ifndef TICKPLAN_POLICIES_EDF_H_
#define TICKPLAN_POLICIES_EDF_H_

#include "taskset/task.h"

namespace tickplan {

/// The utilisation test and its verdict.
void edf_setup();
/// Does nothing.
void edf_finish();
/// The ready or running task of the earliest deadline, the first letter
/// among equal ones, the current task on a tie of deadlines, or the idle
/// task; the choice holds until a release or a completion.
task* select_first_ready();

}  // namespace tickplan

#endif  // TICKPLAN_POLICIES_EDF_H_
