// Maximum Urgency First: a critical set of HIGH tasks, chosen in
// rate-monotonic order, served ahead of the others, each by least laxity.
#ifndef TICKPLAN_POLICIES_MUF_H_
#define TICKPLAN_POLICIES_MUF_H_

#include "taskset/task.h"

namespace tickplan {

/// The critical set with its questions, the loads and the verdict; ends the
/// run with status 0 when the user declines to go on.
void muf_setup();
/// Does nothing.
void muf_finish();
/// The least-laxity task of the critical set, else of the other tasks, or
/// the current task on a tie of laxities; sets how long the choice holds.
task* muf_select();

}  // namespace tickplan

#endif  // TICKPLAN_POLICIES_MUF_H_
