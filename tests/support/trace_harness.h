// Runs tickplan-trace in this process, its streams in memory, for tests.
#ifndef TICKPLAN_TESTS_SUPPORT_TRACE_HARNESS_H_
#define TICKPLAN_TESTS_SUPPORT_TRACE_HARNESS_H_

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "trace/trace.h"

namespace tickplan::testing {

/// Runs tickplan-trace with the arguments (the program name is added).
inline program_run run_trace_in_process(const std::vector<std::string>& args) {
  char* out_text = nullptr;
  char* err_text = nullptr;
  std::size_t out_size = 0, err_size = 0;
  std::FILE* out = open_memstream(&out_text, &out_size);
  std::FILE* err = open_memstream(&err_text, &err_size);
  std::vector<const char*> argv = {"tickplan-trace"};
  for (const std::string& word : args) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  int status =
      run_trace(static_cast<int>(argv.size() - 1), argv.data(), out, err);
  std::fclose(out);
  std::fclose(err);
  program_run result{status, std::string(out_text, out_size),
                     std::string(err_text, err_size)};
  std::free(out_text);
  std::free(err_text);
  return result;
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
