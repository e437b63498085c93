// Runs a task set that is already in memory through the core and returns
// what happened as data: nothing is printed and nothing is asked.
#ifndef TICKPLAN_DRIVER_SIMULATE_H_
#define TICKPLAN_DRIVER_SIMULATE_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "taskset/run_state.h"
#include "taskset/task_set.h"

namespace tickplan {

/// How a job ended. A lost job (one with `lost_at` set) also ends as
/// `missed` at its deadline, or as `pending` when the run ends first.
enum class job_outcome : int8_t { met, missed, pending };

/// One instance of a task. Ticks that do not apply are -1.
struct job {
  char task;         ///< the task's letter
  int16_t instance;  ///< 1 for the first release
  int16_t release;
  int16_t deadline;
  int16_t start = -1;       ///< first tick it held the processor
  int16_t finish = -1;      ///< last tick run + 1, when it ran to the end
  int16_t executed = 0;     ///< ticks it ran
  int16_t preemptions = 0;  ///< times it lost the processor unfinished
  job_outcome outcome = job_outcome::pending;
  int16_t lost_at = -1;  ///< tick of its "will lose its deadline" line
};

/// What an event reports.
enum class event_kind : int8_t { release, completion, failure, lost };

/// One event, in the order the run produced it; failure and lost events
/// come in the order of their printed lines.
struct run_event {
  int16_t tick;
  event_kind kind;
  char task;
  int16_t instance;
  int16_t deadline;  ///< the instance's deadline
};

/// Everything a run did.
struct run_result {
  char policy = 0;                ///< the policy letter, lower case
  std::string timeline;           ///< holder of ticks 0 to max_time, Z idle
  std::vector<job> jobs;          ///< in order of release, then letter
  std::vector<run_event> events;  ///< every event in order
  int ctx_switches = 0;
  int failures = 0;  ///< "Deadline Failure" lines
  int lost = 0;      ///< "will lose its deadline" lines
  /// The verdict of the policy's test, as its verdict line states it.
  schedulability verdict = schedulability::none;
  /// Under a policy with a critical set (`has_critical_set`): the letters
  /// of the set, and the HIGH tasks that did not fit.
  std::string critical_set;
  std::string rejected;
  int critical_faults = 0;  ///< failures and lost lines of the critical set
  int16_t stopped_at = -1;  ///< the tick a stop option ended the run, or -1
};

/// When a run may end before MAXTIME: never, at the first failure or lost
/// deadline, or at the first of a task in MUF's critical set (under the
/// other policies, never). A stopped run's counts, events, jobs and
/// timeline end with the tick it stopped in.
enum class sim_stop : int8_t { never, first_fault, critical_fault };

/// What to collect; counts and failure/lost events are always kept. A
/// run that collects no jobs installs no per-tick hook, so that it passes
/// quiet ticks at once.
struct sim_options {
  bool timeline = true;
  bool jobs = true;
  bool all_events = true;   ///< releases and completions as well
  std::FILE* err = stderr;  ///< where a refused set's message goes
  sim_stop stop = sim_stop::never;
};

/// Runs the set under the policy letter (r, e, l or m, either case). A set
/// that tickplan refuses ends through the fail path (run_exit) with
/// tickplan's message on `options.err`. At the MUF question it goes on as
/// after an answer of y.
run_result simulate(const task_set& set, char policy_letter,
                    const sim_options& options = {});

}  // namespace tickplan

#endif  // TICKPLAN_DRIVER_SIMULATE_H_
