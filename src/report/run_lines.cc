#include "report/run_lines.h"

#include "taskset/output.h"

namespace tickplan {

void print_failure(const task& t) {
  out_printf("At %d: task %c (\"%s\"), instance %d, Deadline Failure%s\n", run.clock, t.sys_id, t.name, t.instance, msg_suffix);
}

void print_lost(const task& t) {
  out_printf("At %d: task %c (\"%s\"), instance %d, will lose its deadline at %d%s\n", run.clock, t.sys_id, t.name, t.instance, t.deadline, msg_suffix);
}

const event_hooks text_report_hooks = {nullptr, nullptr, print_failure, print_lost, nullptr};

}  // namespace tickplan
