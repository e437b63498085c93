#include "report/task_table.h"

#include "numtext/percent.h"
#include "taskset/output.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

// Width of the name column; longer names are cut.
constexpr int NAME_FIELD = 22;

void print_row(const task& t) {
  out_printf("%-*.*s   %6s    ", NAME_FIELD, NAME_FIELD, t.name,
             t.criticality == 1 ? "high" : "low");
  out_printf("% 5d   % 6d    ", t.period, t.exec_time);
  // Multiplied first: 23 ticks in 80 are 28.75 exactly, and so 28.8.
  double load = t.exec_time * 100.0 / t.period;
  out_printf("%s%%\n", one_decimal_field(load).c_str());
}

}  // namespace

void print_task_set() {
  if (!printing()) return;
  out_printf("Task Set: %s\n", run().set_name.data());
  out_printf("Number of tasks in the set: %d\n", run().n_tasks);
  out_printf("\nTask Set Description:\n");
  out_printf("--------------------\n");
  out_printf(
      "Name                  Criticality  Period  ExecTime  Task Load\n");
  for (int slot = run().n_tasks; slot >= 1; --slot)
    print_row(run().task_table[slot]);
}

}  // namespace tickplan
