#include "report/task_table.h"

#include <cstdio>

#include "report/percent.h"
#include "taskset/task.h"

namespace tickplan {

namespace {

// Width of the name column; longer names are cut.
constexpr int NAME_FIELD = 22;

void print_row(const task& t) {
  std::fprintf(out_stream, "%-*.*s   %6s    ", NAME_FIELD, NAME_FIELD, t.name,
               t.criticality == 1 ? "high" : "low");
  std::fprintf(out_stream, "% 5d   % 6d    ", t.period, t.exec_time);
  double load = t.exec_time * 100.0 / t.period;
  std::fprintf(out_stream, "%s%%\n", one_decimal_field(load).c_str());
}

}  // namespace

void print_task_set() {
  std::fprintf(out_stream, "Task Set: %s\n", set_name.c_str());
  std::fprintf(out_stream, "Number of tasks in the set: %d\n", n_tasks);
  std::fprintf(out_stream, "\nTask Set Description:\n");
  std::fprintf(out_stream, "--------------------\n");
  std::fprintf(out_stream,
               "Name                  Criticality  Period  ExecTime  Task "
               "Load\n");
  for (int slot = n_tasks; slot >= 1; --slot) print_row(task_table[slot]);
}

}  // namespace tickplan
