// The reader of the task-set file.
#ifndef TICKPLAN_TASKSET_LOADER_H_
#define TICKPLAN_TASKSET_LOADER_H_

#include <cstdio>

#include "taskset/task_set.h"

namespace tickplan {

/// Reads the task-set file into the run state and the task table and
/// confirms it on the output stream; ends the run on every fault it finds.
bool load_task_set(const char* file_name);

/// Reads and checks the file as tickplan does before its task table (the
/// same messages in the same order), printing nothing on standard output;
/// ends through the fail path, with the message on `err`, on every fault.
task_set read_task_set(const char* file_name, std::FILE* err = stderr);

}  // namespace tickplan

#endif  // TICKPLAN_TASKSET_LOADER_H_
