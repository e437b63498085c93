// The simulation clock: the tick loop and the release of task instances.
#ifndef TICKPLAN_DRIVER_CLOCK_H_
#define TICKPLAN_DRIVER_CLOCK_H_

#include "taskset/task.h"

namespace tickplan {

/// Simulates ticks 0 to `max_time`.
void run_clock();

}  // namespace tickplan

#endif  // TICKPLAN_DRIVER_CLOCK_H_
