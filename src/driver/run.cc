#include "driver/run.h"

#include <unistd.h>

#include <new>

#include "driver/clock.h"
#include "policies/policy_table.h"
#include "report/run_lines.h"
#include "report/task_table.h"
#include "report/timeline.h"
#include "skiplist/skiplist.h"
#include "taskset/fail.h"
#include "taskset/loader.h"
#include "taskset/output.h"
#include "taskset/scanner.h"

namespace tickplan {

namespace {

// Sets the policy from the letter after the dash.
void choose_policy(const char* option) {
  char typed = option[1];
  run().policy = find_policy(typed);
  if (run().policy != nullptr) return;
  // A lone dash shows nothing between the quotes.
  const char shown[2] = {typed, '\0'};
  fail("No valid algorithm selected: '%s'\n\n%s", shown, tickplan_usage());
}

void make_idle_task() {
  task* idle = run().idle_task = &run().task_table[0];
  idle->sys_id = 'Z';
  idle->name = "Idle Task";
  idle->state = TASK_READY;
  idle->deadline = 0;
  idle->laxity = IDLE_LAXITY;
  idle->key_ref = &task::deadline;
}

// Builds what the clock needs: the idle task, the list every policy starts
// with, and the idle task holding the processor.
void build_run_state() {
  make_idle_task();
  run().prio_list = sl_new();
  run().prio_list->tag = 'M';
  run().current = run().idle_task;
}

// Runs `body` as one run and returns its exit status: an error ends with
// -1, memory that runs out with its message and -1, and every other ending
// has its output checked, so that nothing unwritten passes as written.
template <typename Body>
int guarded(Body body) {
  larger_output buffer;
  int status;
  try {
    body();
    status = 0;
  } catch (const run_exit& exit) {
    status = exit.status;
  } catch (const std::bad_alloc&) {
    try {
      fail_out_of_memory();
    } catch (const run_exit& exit) {
      status = exit.status;
    }
  }
  scan_close();
  return status == 0 ? finish_output(0) : status;
}

// The line that opens every run's report once the policy is known.
void print_initializing() {
  out_printf("\n\nInitializing program data structures...\n");
}

}  // namespace

namespace {

// The process's end for memory that ran out, with fail()'s bytes.
[[noreturn]] void end_for_memory() {
  out_flush();
  std::FILE* err = run().err != nullptr ? run().err : stderr;
  std::fputs(OUT_OF_MEMORY, err);
  std::fflush(err);
  ::_exit(-1 & 0xFF);
}

}  // namespace

void end_process_when_memory_runs_out() {
  set_out_of_memory_handler(end_for_memory);
  std::set_new_handler(end_for_memory);
  route_memory_terminate();
}

void init_run(int argc, char** argv) {
  if (argc < 3 || argv[1][0] != '-') fail("%s", tickplan_usage());
  choose_policy(argv[1]);
  print_initializing();

  load_task_set(argv[2]);
  check_loaded_set();
}

void run_loaded_set(const event_hooks& events, void* event_context) {
  run().events = &events;
  run().event_context = event_context;
  print_task_set();
  build_run_state();
  out_printf("\nSelected Scheduling Algorithm: %s,\n",
             run().policy->display_name);
  run().policy->setup();
  run_clock();
  run().policy->finish();
  print_timeline();
}

int run_program(int argc, char** argv, const run_streams& streams) {
  begin_run(streams);
  return guarded([&] {
    init_run(argc, argv);
    run_loaded_set(text_report_hooks, nullptr);
  });
}

int run_program_on_set(const task_set& set, const char* file_name,
                       char policy_letter, const run_streams& streams) {
  begin_run(streams);
  return guarded([&] {
    const char option[3] = {'-', policy_letter, '\0'};
    choose_policy(option);
    print_initializing();
    install_task_set(set);
    confirm_loaded(file_name);
    check_loaded_set();
    run_loaded_set(text_report_hooks, nullptr);
  });
}

}  // namespace tickplan
