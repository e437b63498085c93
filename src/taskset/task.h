// The task record and the limits of a task set.
#ifndef TICKPLAN_TASKSET_TASK_H_
#define TICKPLAN_TASKSET_TASK_H_

#include <array>
#include <cstdint>

namespace tickplan {

/// Task states, the values of `task::state`.
enum task_state : int16_t {
  TASK_DONE = 0,
  TASK_INACTIVE = 1,
  TASK_BLOCKED = 2,
  TASK_READY = 3,
  TASK_RUNNING = 4,
};

/// Longest task or set name, in characters.
inline constexpr int MAX_NAME_LEN = 50;
/// Most application tasks a set may hold: one letter each, "a" to "x".
inline constexpr int MAX_TASKS = 24;
/// The laxity of the idle task: above every laxity a task can have, so
/// that any eligible task beats it.
inline constexpr int16_t IDLE_LAXITY = 32767;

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
  /// While the task waits (TASK_READY), `laxity` at tick T, once aged at
  /// T, is `laxity_base - T`: a waiting task's laxity falls by one a tick.
  int32_t laxity_base;
  /// Under LLF and MUF: the group whose waiting tasks the task is filed
  /// among while it waits (1 or 2; 0 for none), and its place in the
  /// group's priority list, from 0.
  int16_t group;
  int16_t rank;
  int16_t instance;
  int16_t completed;
  /// The task's bit in the run's masks of slots, set when its first release
  /// is queued; 0 for the idle task.
  uint32_t slot_bit;
  std::array<char, MAX_NAME_LEN + 1> name_buf;
  /// The field of this record that the active policy compares.
  int16_t task::*key_ref;
};

}  // namespace tickplan

#endif  // TICKPLAN_TASKSET_TASK_H_
