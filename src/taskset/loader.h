// The reader of the task-set file.
#ifndef TICKPLAN_TASKSET_LOADER_H_
#define TICKPLAN_TASKSET_LOADER_H_

namespace tickplan {

/// Reads the task-set file into the run state and the task table and
/// confirms it on the output stream; ends the run on every fault it finds.
bool load_task_set(const char* file_name);

}  // namespace tickplan

#endif  // TICKPLAN_TASKSET_LOADER_H_
