// Runs tickplan-trace in this process, its streams in memory, for tests.
#ifndef TICKPLAN_TESTS_SUPPORT_TRACE_HARNESS_H_
#define TICKPLAN_TESTS_SUPPORT_TRACE_HARNESS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"
#include "trace/trace.h"

namespace tickplan::testing {

/// Runs tickplan-trace with the arguments (the program name is added).
inline captured_program run_trace_in_process(
    const std::vector<std::string>& args) {
  return run_capturing("tickplan-trace", args, SIZE_MAX, run_trace);
}

/// A task-set file with the set name, MAXTIME and task lines.
inline std::string task_set_file(const std::string& name, int max_time,
                                 const std::vector<std::string>& task_lines) {
  std::string text =
      "CONFIGURATION FILE:\nstart:\ntest set: " + name +
      "\nMAXTIME: " + std::to_string(max_time) +
      "\nNumber of Application Tasks: " + std::to_string(task_lines.size()) +
      "\napplication tasks description:\nName Criticality Period Execution_time\n";
  for (const std::string& line : task_lines) text += line + "\n";
  return text + "end.\n";
}

}  // namespace tickplan::testing

#endif  // TICKPLAN_TESTS_SUPPORT_TRACE_HARNESS_H_
