#include "taskset/loader.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "taskset/fail.h"
#include "taskset/run_state.h"
#include "taskset/scanner.h"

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

void set_set_name(std::string_view name) {
  check_name_length(name);
  std::copy(name.begin(), name.end(), run().set_name.begin());
  run().set_name[name.size()] = '\0';
}

// Takes the set name: the rest of the keyword's line, leading blanks
// dropped.
void read_set_name() {
  std::string_view name = next_token("\n").value_or("");
  name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
  set_set_name(name);
}

// Ends the run when more tasks are declared than there are letters. A
// negative count makes a table with only the idle slot.
void check_task_count() {
  if (run().n_tasks > MAX_TASKS) {
    fail("Sorry: Not enough sys_id letters for all tasks");
  }
  run().idle_task = &run().task_table[0];
}

// Gives the slot its letter and its starting state.
void open_slot(task& t) {
  t.sys_id = run().next_sys_id++;
  t.state = TASK_INACTIVE;
  t.instance = 0;
  t.completed = 0;
}

void set_task_name(task& t, std::string_view name) {
  check_name_length(name);
  std::copy(name.begin(), name.end(), t.name_buf.begin());
  t.name_buf[name.size()] = '\0';
  t.name = t.name_buf.data();
}

// Whether the slot's times make a task that can run.
bool well_formed(const task& t) {
  return t.period >= 0 && t.exec_time >= 1 && t.exec_time <= t.period;
}

[[noreturn]] void ill_task(int slot) {
  fail("Ill input task (number %d) in configuration file\n\n", slot);
}

// Reads the next line as the task of the slot; false when the line is ill.
bool read_task_line(task& t) {
  open_slot(t);
  read_line();
  run().task_line[static_cast<std::size_t>(&t - run().task_table.data())] =
      scan_line_number();
  set_task_name(t, next_token(",").value_or(""));
  t.criticality = same_upper(next_token(" \t,").value_or(""), "HIGH") ? 1 : 0;
  t.period = to_number(next_token(",").value_or(""));
  t.exec_time = to_number(next_token(".").value_or(""));
  t.remaining = t.exec_time;
  return well_formed(t);
}

}  // namespace

void load_task_set(const char* file_name) {
  std::FILE* file = std::fopen(file_name, "rb");
  // A stream that cannot be had for want of memory is not a missing file.
  if (file == nullptr && errno == ENOMEM) fail_out_of_memory();
  if (file == nullptr) fail("Can't open configuration file %s\n", file_name);
  load_task_stream(file, file_name);
}

void load_task_stream(std::FILE* file, const char* file_name) {
  scan_open(file, file_name);

  if (read_line() && !same_upper(line_text(), HEADER)) {
    fail("Please check input file '%s': it's probably wrong\n", file_name);
  }
  // The header line is never scanned for tokens.
  end_line();

  expect_keyword("start", ":=");
  expect_keyword("test set", ":=");
  read_set_name();

  expect_keyword("MAXTIME", ":=");
  run().max_time = to_number(next_token(" \t\n").value_or(""));

  expect_keyword("Number of Application Tasks", ":=");
  run().n_tasks = to_number(next_token(" \t\n").value_or(""));
  check_task_count();

  expect_keyword("application tasks description", ":");
  for (std::string_view column :
       {"Name", "Criticality", "Period", "Execution_time"}) {
    expect_keyword(column, " \t\n");
  }

  for (int16_t slot = run().n_tasks; slot >= 1; --slot) {
    if (!read_task_line(run().task_table[slot])) ill_task(slot);
  }

  expect_keyword("end", ".");
  scan_close();
  confirm_loaded(file_name);
}

void confirm_loaded(const char* file_name) {
  out_printf("\nCONFIGURATION FILE: %s\n", file_name);
}

void check_loaded_set() {
  if (run().n_tasks < 1) {
    fail(
        "At least one valid task must be specified!\nPlease, check out your configuration file\n");
  }
  if (run().max_time < 0 || run().max_time > LAST_TICK) {
    fail("Sorry: MAXTIME %d out of range (0 to %d)\n", run().max_time,
         LAST_TICK);
  }
  for (int slot = run().n_tasks; slot >= 1; --slot) {
    const task& t = run().task_table[slot];
    long last_release = static_cast<long>(run().max_time) / t.period * t.period;
    if (last_release + t.period > LAST_TIME) {
      fail("Sorry: task %c (\"%s\") has a deadline beyond tick %d\n", t.sys_id,
           t.name, LAST_TIME);
    }
  }
}

void install_task_set(const task_set& set) {
  set_set_name(set.name);
  run().max_time = set.max_time;
  run().n_tasks = static_cast<int16_t>(
      std::min<std::size_t>(set.tasks.size(), MAX_TASKS + 1));
  check_task_count();
  for (int slot = run().n_tasks; slot >= 1; --slot) {
    const task_entry& declared =
        set.tasks[static_cast<std::size_t>(run().n_tasks - slot)];
    task& t = run().task_table[slot];
    open_slot(t);
    set_task_name(t, declared.name);
    t.criticality = declared.critical ? 1 : 0;
    t.period = declared.period;
    t.exec_time = declared.exec_time;
    t.remaining = t.exec_time;
    if (!well_formed(t)) ill_task(slot);
  }
}

task_set loaded_task_set() {
  task_set set;
  set.name = run().set_name.data();
  set.max_time = run().max_time;
  for (int slot = run().n_tasks; slot >= 1; --slot) {
    const task& t = run().task_table[slot];
    set.tasks.push_back({t.name, t.criticality == 1, t.period, t.exec_time});
  }
  return set;
}

std::vector<int> loaded_task_lines() {
  std::vector<int> lines;
  for (int slot = run().n_tasks; slot >= 1; --slot)
    lines.push_back(run().task_line[static_cast<std::size_t>(slot)]);
  return lines;
}

namespace {

// Loads through `load` on a fresh run that prints nothing, checks the set
// and returns it; the scanner's stream is closed on every ending.
template <typename Load>
task_set read_checked(std::FILE* err, Load load) {
  begin_run({nullptr, err, nullptr});
  try {
    load();
  } catch (const run_exit&) {
    scan_close();
    throw;
  }
  check_loaded_set();
  return loaded_task_set();
}

}  // namespace

task_set read_task_set(const char* file_name, std::FILE* err) {
  return read_checked(err, [&] { load_task_set(file_name); });
}

task_set read_task_stream(std::FILE* file, const char* file_name,
                          std::FILE* err) {
  return read_checked(err, [&] { load_task_stream(file, file_name); });
}

}  // namespace tickplan
