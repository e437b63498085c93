// The table of the loaded task set, printed before the run.
#ifndef TICKPLAN_REPORT_TASK_TABLE_H_
#define TICKPLAN_REPORT_TASK_TABLE_H_

namespace tickplan {

/// Prints the set name, the task count and one row per task in file order.
void print_task_set();

}  // namespace tickplan

#endif  // TICKPLAN_REPORT_TASK_TABLE_H_
