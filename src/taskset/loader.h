// The reader of the task-set file, and the passage between the run's task
// table and a task set held in memory.
#ifndef TICKPLAN_TASKSET_LOADER_H_
#define TICKPLAN_TASKSET_LOADER_H_

#include <cstdio>
#include <vector>

#include "taskset/task_set.h"

namespace tickplan {

/// Reads the task-set file into the run state and the task table and
/// confirms it on the output stream; ends the run on every fault it finds.
void load_task_set(const char* file_name);

/// Reads the open stream as the task-set file `file_name` (the name its
/// messages show) into the run state; closes it.
void load_task_stream(std::FILE* file, const char* file_name);

/// Prints the line that confirms a loaded file.
void confirm_loaded(const char* file_name);

/// Ends the run unless the loaded set has a task, a MAXTIME in range and
/// every deadline within the 16-bit time range, as a run needs.
void check_loaded_set();

/// Puts the set into the run's task table as the reader would, after the
/// checks that the reader makes of a file's values; ends the run on a
/// fault, with the reader's message.
void install_task_set(const task_set& set);

/// The run's task table as a task set, in file order.
task_set loaded_task_set();

/// The file line of each task of the run's table, in file order; 0 for a
/// task that came from memory.
std::vector<int> loaded_task_lines();
/// Reads and checks the file as tickplan does before its task table (the
/// same messages in the same order), printing nothing on standard output;
/// ends through the fail path, with the message on `err`, on every fault.
task_set read_task_set(const char* file_name, std::FILE* err = stderr);

/// Reads and checks an open stream as `read_task_set` reads a file of that
/// name (which the messages show); closes the stream.
task_set read_task_stream(std::FILE* file, const char* file_name,
                          std::FILE* err);

}  // namespace tickplan

#endif  // TICKPLAN_TASKSET_LOADER_H_
