// A whole run as one JSON object.
#ifndef TICKPLAN_TRACE_JSON_H_
#define TICKPLAN_TRACE_JSON_H_

#include <string>

#include "driver/simulate.h"
#include "taskset/task_set.h"

namespace tickplan {

/// The set, the policy, the counts, the tasks, the timeline, the jobs and
/// the failure and lost events, keys in that order, ending in a line feed.
std::string run_json(const task_set& set, const run_result& result);

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_JSON_H_
