// The jobs of a run as comma-separated values.
#ifndef TICKPLAN_TRACE_CSV_H_
#define TICKPLAN_TRACE_CSV_H_

#include <string>

#include "driver/simulate.h"
#include "taskset/task_set.h"
#include "trace/sink.h"

namespace tickplan {

/// Writes a header line, then one line per job in the result's order; a
/// tick that does not apply is an empty field. Lines end with a line feed.
void write_jobs_csv(const task_set& set, const run_result& result,
                    text_sink& sink);

/// The same text in memory.
std::string jobs_csv(const task_set& set, const run_result& result);

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_CSV_H_
