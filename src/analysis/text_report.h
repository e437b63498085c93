// The analysis of a set as a report for a person to read.
#ifndef TICKPLAN_ANALYSIS_TEXT_REPORT_H_
#define TICKPLAN_ANALYSIS_TEXT_REPORT_H_

#include <string>

#include "analysis/analysis.h"
#include "taskset/task_set.h"

namespace tickplan {

/// The report in short sections with aligned columns, each verdict stated
/// plainly and tickplan's own verdict beside the exact one.
std::string text_report(const task_set& set, const set_analysis& analysis);

}  // namespace tickplan

#endif  // TICKPLAN_ANALYSIS_TEXT_REPORT_H_
