#include "driver/run.h"

#include <array>
#include <cstdio>
#include <new>

#include "driver/clock.h"
#include "policies/edf.h"
#include "policies/llf.h"
#include "policies/muf.h"
#include "policies/rm.h"
#include "report/task_table.h"
#include "report/timeline.h"
#include "skiplist/skiplist.h"
#include "taskset/fail.h"
#include "taskset/loader.h"
#include "taskset/task.h"

namespace tickplan {

const char* const usage_text =
    "Usage:\ttickplan -[e|l|m|r] <testvect.name>\n\n"
    "where\te\tEarliest-Deadline-First (EDF)\n"
    "\tl\tLeast-Laxity-First (LLF)\n"
    "\tm\tMaximum-Urgency-First (MUF)\n"
    "\tr\tRate Monotonic (RM)\n";

namespace {

// One row of the option table: a letter and the policy it selects.
struct policy_option {
  char letter;
  int16_t policy;
  policy_hook setup;
  select_hook select;
  policy_hook finish;
};

constexpr std::array<policy_option, 4> options = {{
    {'r', POLICY_RM, rm_setup, select_first_ready, rm_finish},
    {'e', POLICY_EDF, edf_setup, select_first_ready, edf_finish},
    {'l', POLICY_LLF, llf_setup, llf_select, llf_finish},
    {'m', POLICY_MUF, muf_setup, muf_select, muf_finish},
}};

// Largest time a run may reach; the sentinel's 32767 lies above it.
constexpr int LAST_TICK = 32766;
constexpr int LAST_TIME = 32767;

char fold_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Sets the policy and its hooks from the letter after the dash.
void choose_policy(const char* option) {
  char typed = option[1];
  for (const policy_option& row : options) {
    if (row.letter == fold_lower(typed)) {
      policy = row.policy;
      policy_setup = row.setup;
      policy_select = row.select;
      policy_finish = row.finish;
      return;
    }
  }
  // A lone dash shows nothing between the quotes.
  const char shown[2] = {typed, '\0'};
  fail("No valid algorithm selected: '%s'\n\n%s", shown, usage_text);
}

// Ends the run when a tick or a deadline of the run would not fit in a
// 16-bit time.
void check_time_range() {
  if (max_time < 0 || max_time > LAST_TICK) {
    fail("Sorry: MAXTIME %d out of range (0 to %d)\n", max_time, LAST_TICK);
  }
  for (int slot = n_tasks; slot >= 1; --slot) {
    const task& t = task_table[slot];
    long last_release = static_cast<long>(max_time) / t.period * t.period;
    if (last_release + t.period > LAST_TIME) {
      fail("Sorry: task %c (\"%s\") has a deadline beyond tick %d\n", t.sys_id,
           t.name, LAST_TIME);
    }
  }
}

// Allocates the timeline and the three scale rows, all cleared.
void make_timeline() {
  std::size_t size = static_cast<std::size_t>(max_time) + 2;
  try {
    timeline.assign(size, '\0');
    scale_hundreds.assign(size, '\0');
    scale_tens.assign(size, '\0');
    scale_units.assign(size, '\0');
  } catch (const std::bad_alloc&) {
    fail("Not enough memory available for allocating timeline");
  }
}

void make_idle_task() {
  idle_task = &task_table[0];
  idle_task->sys_id = 'Z';
  idle_task->name = "Idle Task";
  idle_task->state = TASK_READY;
  idle_task->deadline = 0;
  idle_task->laxity = 32767;
  idle_task->key_ref = &task::deadline;
}

}  // namespace

void init_run(int argc, char** argv) {
  if (argc < 3 || argv[1][0] != '-') fail("%s", usage_text);
  choose_policy(argv[1]);
  std::fprintf(out_stream, "\n\nInitializing program data structures...\n");

  if (!load_task_set(argv[2])) fail("Couldn't load test set");
  if (n_tasks < 1) {
    fail("At least one valid task must be specified!\n"
         "Please, check out your configuration file%s\n",
         msg_suffix);
  }
  check_time_range();
  print_task_set();

  make_timeline();
  make_idle_task();
  sl_init();
  prio_list = sl_new();
  prio_list->tag = 'M';
  release_list = sl_new();
  release_list->tag = 'R';
  current = idle_task;
}

int run_program(int argc, char** argv) {
  try {
    init_run(argc, argv);
    std::fprintf(out_stream, "\nSelected Scheduling Algorithm: %s,\n",
                 policy_names[policy]);
    policy_setup();
    run_clock();
    policy_finish();
    print_timeline();
    return finish_output(0);
  } catch (const run_exit& exit) {
    return exit.status;
  }
}

}  // namespace tickplan
