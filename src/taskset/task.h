// The task record, the task table and the run state that every stage of a
// run shares, with the table of policy hooks.
#ifndef TICKPLAN_TASKSET_TASK_H_
#define TICKPLAN_TASKSET_TASK_H_

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tickplan {

struct skiplist;

/// Task states, the values of `task::state`.
inline constexpr int16_t TASK_DONE = 0;
inline constexpr int16_t TASK_INACTIVE = 1;
inline constexpr int16_t TASK_BLOCKED = 2;
inline constexpr int16_t TASK_READY = 3;
inline constexpr int16_t TASK_RUNNING = 4;

/// Longest task or set name, in characters.
inline constexpr int MAX_NAME_LEN = 50;
/// Most application tasks a set may hold: one letter each, "a" to "x".
inline constexpr int MAX_TASKS = 24;

/// One periodic task. Times are signed 16-bit tick counts.
struct task {
  char sys_id;
  const char* name;
  int16_t state;
  int16_t criticality;
  int16_t period;
  int16_t exec_time;
  int16_t remaining;
  int16_t deadline;
  int16_t laxity;
  int16_t instance;
  int16_t completed;
  std::array<char, MAX_NAME_LEN + 1> name_buf;
  /// The field of this record that the active policy compares.
  int16_t task::*key_ref;
};

/// Hook run once before or after the clock.
using policy_hook = void (*)();
/// Dispatcher hook: the task that holds the processor in the current tick.
using select_hook = task* (*)();

/// Policy numbers, the values of `policy`.
inline constexpr int16_t POLICY_RM = 0;
inline constexpr int16_t POLICY_EDF = 1;
inline constexpr int16_t POLICY_LLF = 2;
inline constexpr int16_t POLICY_MUF = 3;

/// Display names of the policies, indexed by `policy`.
inline constexpr std::array<const char*, 4> policy_names = {
    "Rate Monotonic (RM)", "Earliest-Deadline-First (EDF)",
    "Least-Laxity-First (LLF)", "Maximum-Urgency-First (MUF)"};

/// The empty text behind the trailing "%s" of several messages.
inline constexpr const char* msg_suffix = "";

/// The current tick.
extern int16_t clock;
/// The last tick simulated.
extern int16_t max_time;
/// The task that holds the processor; the idle task when none does.
extern task* current;
/// Number of context switches so far.
extern int16_t ctx_switches;
/// Number of application tasks, as read from the task-set file.
extern int16_t n_tasks;
/// Name of the test set.
extern std::string set_name;
/// The next task letter to hand out.
extern char next_sys_id;

/// Slot 0 is the idle task, slots 1 to `n_tasks` the application tasks.
extern std::vector<task> task_table;
/// Slot 0 of the task table.
extern task* idle_task;

/// One letter per tick, and the three digit rows of the time scale.
extern std::vector<char> timeline;
extern std::vector<char> scale_hundreds;
extern std::vector<char> scale_tens;
extern std::vector<char> scale_units;

/// The policy's priority list; also `deadline_list` under EDF.
extern skiplist* prio_list;
/// Every task once, under its next release time.
extern skiplist* release_list;
/// Every pending deadline.
extern skiplist* deadline_list;
/// Maximum Urgency First: the critical set (the same list as `prio_list`).
extern skiplist* high_list;
/// Maximum Urgency First: the other tasks.
extern skiplist* low_list;

/// The chosen policy and its three hooks.
extern int16_t policy;
extern policy_hook policy_setup;
extern select_hook policy_select;
extern policy_hook policy_finish;

/// Where reports, error messages and answers go and come from.
extern std::FILE* out_stream;
extern std::FILE* err_stream;
extern std::FILE* in_stream;

/// Returns every piece of run state to its starting value and releases the
/// lists, so that another run can follow in the same process.
void reset_run_state();

}  // namespace tickplan

#endif  // TICKPLAN_TASKSET_TASK_H_
