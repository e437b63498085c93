#include "taskset/loader.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "taskset/fail.h"
#include "taskset/scanner.h"
#include "taskset/task.h"

namespace tickplan {

namespace {

constexpr std::string_view HEADER = "CONFIGURATION FILE:\n";

// Ends the run when a set or task name is longer than a name may be.
void check_name_length(std::string_view name) {
  if (name.size() > MAX_NAME_LEN) {
    fail("Sorry: name[%.*s] longer than allowed (%d chars)\n",
         static_cast<int>(name.size()), name.data(), MAX_NAME_LEN);
  }
}

// Takes the set name: the rest of the keyword's line, leading blanks
// dropped.
void read_set_name() {
  std::string_view name = next_token("\n").value_or("");
  name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
  check_name_length(name);
  set_name = name;
}

// Makes the task table: the idle slot and one slot per declared task.
void make_task_table() {
  std::size_t slots = static_cast<std::size_t>(std::max<int16_t>(n_tasks, 0));
  try {
    task_table.assign(slots + 1, task{});
  } catch (const std::bad_alloc&) {
    fail("Not enough memory available");
  }
  idle_task = &task_table[0];
}

// Reads the next line as the task of the slot; false when the line is ill.
bool read_task_line(task& t) {
  t.sys_id = next_sys_id++;
  t.state = TASK_INACTIVE;
  t.instance = 0;
  t.completed = 0;
  read_line();
  std::string_view name = next_token(",").value_or("");
  check_name_length(name);
  std::copy(name.begin(), name.end(), t.name_buf.begin());
  t.name_buf[name.size()] = '\0';
  t.name = t.name_buf.data();
  t.criticality = to_upper(next_token(" \t,").value_or("")) == "HIGH" ? 1 : 0;
  t.period = to_number(next_token(",").value_or(""));
  t.exec_time = to_number(next_token(".").value_or(""));
  t.remaining = t.exec_time;
  return t.period >= 0 && t.exec_time >= 1 && t.exec_time <= t.period;
}

}  // namespace

bool load_task_set(const char* file_name) {
  std::FILE* file = std::fopen(file_name, "rb");
  if (file == nullptr) fail("Can't open configuration file %s\n", file_name);
  scan_open(file, file_name);

  if (read_line() && to_upper(line_text()) != HEADER) {
    fail("Please check input file '%s': it's probably wrong\n", file_name);
  }
  // The header line is never scanned for tokens.
  end_line();

  expect_keyword("start", ":=");
  expect_keyword("test set", ":=");
  read_set_name();

  expect_keyword("MAXTIME", ":=");
  max_time = to_number(next_token(" \t\n").value_or(""));

  expect_keyword("Number of Application Tasks", ":=");
  n_tasks = to_number(next_token(" \t\n").value_or(""));
  if (n_tasks > MAX_TASKS) {
    fail("Sorry: Not enough sys_id letters for all tasks");
  }
  make_task_table();

  expect_keyword("application tasks description", ":");
  for (std::string_view column : {"Name", "Criticality", "Period",
                                  "Execution_time"}) {
    expect_keyword(column, " \t\n");
  }

  for (int16_t slot = n_tasks; slot >= 1; --slot) {
    if (!read_task_line(task_table[slot])) {
      fail("Ill input task (number %d) in configuration file%s\n\n", slot,
           msg_suffix);
    }
  }

  expect_keyword("end", ".");
  scan_close();
  std::fprintf(out_stream, "\nCONFIGURATION FILE: %s\n", file_name);
  return true;
}

}  // namespace tickplan
