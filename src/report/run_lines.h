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
/// Prints the deadline-failure lines of the tasks in the slots of the mask
/// (bits 1 to n_tasks), in letter order, all at the current tick: the
/// same bytes as `print_failure` for each. Only for a run that prints.
void print_tick_failures(uint32_t slots);
/// Prints the lost-deadline line of the task's instance.
void print_lost(const task& t);

}  // namespace tickplan

#endif  // TICKPLAN_REPORT_RUN_LINES_H_
