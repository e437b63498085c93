// The lines a run prints while it runs: a deadline that passed unmet and,
// under the laxity policies, an instance that can no longer make it.
#ifndef TICKPLAN_REPORT_RUN_LINES_H_
#define TICKPLAN_REPORT_RUN_LINES_H_

#include "taskset/run_state.h"

namespace tickplan {

/// Event hooks that print the text report's lines, in the run's order.
extern const event_hooks text_report_hooks;

/// Prints the deadline-failure line of the task's instance.
void print_failure(const task& t);
/// Prints the lost-deadline line of the task's instance.
void print_lost(const task& t);

}  // namespace tickplan

#endif  // TICKPLAN_REPORT_RUN_LINES_H_
