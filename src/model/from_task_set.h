// A task-set file's set as a model that the engine runs as tickplan's core
// runs the set.
#ifndef TICKPLAN_MODEL_FROM_TASK_SET_H_
#define TICKPLAN_MODEL_FROM_TASK_SET_H_

#include "model/model.h"
#include "taskset/task_set.h"

namespace tickplan {

/// The set as a model: deadlines at the periods, releases at 0, horizon
/// MAXTIME, and the keys that make the engine act as tickplan does: a job
/// with work left at its deadline is dropped there (`on_miss = "abort"`),
/// and a waiting job that can no longer make it is dropped under LLF and
/// MUF only (`on_doomed = "core"`); ties by tickplan's rules.
model model_from_task_set(const task_set& set);

}  // namespace tickplan

#endif  // TICKPLAN_MODEL_FROM_TASK_SET_H_
