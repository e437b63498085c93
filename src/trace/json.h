// A whole run as one JSON object.
#ifndef TICKPLAN_TRACE_JSON_H_
#define TICKPLAN_TRACE_JSON_H_

#include <string>

#include "driver/simulate.h"
#include "taskset/task_set.h"
#include "trace/sink.h"

namespace tickplan {

/// Writes the set, the policy, the counts, the tasks, the timeline, the
/// jobs and the failure and lost events, keys in that order, indented by
/// two spaces as nlohmann-json's dump(2) lays them out, ending in a line
/// feed; one job at a time, so the document never stands whole in memory.
void write_run_json(const task_set& set, const run_result& result,
                    text_sink& sink);

/// The same text in memory.
std::string run_json(const task_set& set, const run_result& result);

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_JSON_H_
