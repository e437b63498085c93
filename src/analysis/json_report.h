// The analysis of a set as one JSON object for programs to read.
#ifndef TICKPLAN_ANALYSIS_JSON_REPORT_H_
#define TICKPLAN_ANALYSIS_JSON_REPORT_H_

#include <string>

#include "analysis/analysis.h"
#include "taskset/task_set.h"

namespace tickplan {

/// The object, keys in a fixed order, indented, ending with a line feed.
/// Bytes of a name that are not UTF-8 become U+FFFD.
std::string json_report(const task_set& set, const set_analysis& analysis);

}  // namespace tickplan

#endif  // TICKPLAN_ANALYSIS_JSON_REPORT_H_
