// The command line and the order of one run.
#ifndef TICKPLAN_DRIVER_RUN_H_
#define TICKPLAN_DRIVER_RUN_H_

#include <cstdio>

#include "taskset/run_state.h"
#include "taskset/task_set.h"

namespace tickplan {

/// Checks the command line, chooses the policy, then loads and checks the
/// task set; ends the run on every error. The set's table and the run
/// state are run_loaded_set's.
void init_run(int argc, char** argv);

/// Runs the loaded and checked set from its task table to its end: the
/// table, the banner, the policy's set-up, the clock and the report, each
/// printed only when the run has an output stream.
void run_loaded_set(const event_hooks& events, void* event_context);

/// For the process of `tickplan` itself: memory that runs out anywhere
/// (operator new, the reader, an exception that cannot be allocated) ends
/// the process at once, as fail() ends a run: what was written so far
/// flushed, then the memory message on the run's error stream, status -1
/// (255), with no throw that would need memory of its own.
void end_process_when_memory_runs_out();

/// Carries out one whole run of `tickplan` on the streams and returns its
/// exit status.
int run_program(int argc, char** argv,
                const run_streams& streams = {stdout, stderr, stdin});

/// Carries out the run that `tickplan -POLICY FILE` makes of a file that
/// holds `set`, named `file_name`, on the streams; returns its exit status.
int run_program_on_set(const task_set& set, const char* file_name,
                       char policy_letter, const run_streams& streams);

}  // namespace tickplan

#endif  // TICKPLAN_DRIVER_RUN_H_
