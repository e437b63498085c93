// Rate Monotonic: fixed priority by period, with the Liu and Layland bound.
#ifndef TICKPLAN_POLICIES_RM_H_
#define TICKPLAN_POLICIES_RM_H_

#include "taskset/run_state.h"

namespace tickplan {

/// The bound of n(2^(1/n) - 1) for the task count, in single precision.
float rm_bound(int n);
/// The verdict for the load summed in priority order against the bound.
schedulability rm_verdict(float total, float bound);
/// The bound, the priority list by period, the critical set and the verdict.
void rm_setup();
/// Does nothing.
void rm_finish();
/// The first ready task of the priority list, the current task on a tie of
/// periods, or the idle task; the choice holds until a release or a
/// completion.
task* rm_select();

}  // namespace tickplan

#endif  // TICKPLAN_POLICIES_RM_H_
