// The fields of a job as the CSV and JSON writers name them.
#ifndef TICKPLAN_TRACE_COLUMNS_H_
#define TICKPLAN_TRACE_COLUMNS_H_

#include <array>
#include <string>

#include "driver/simulate.h"

namespace tickplan {

/// The CSV header's columns, which are also the keys of a JSON job.
inline constexpr std::array<const char*, 12> JOB_COLUMNS = {
    "task",   "name",     "instance", "release",     "deadline", "start",
    "finish", "response", "executed", "preemptions", "outcome",  "lost_at"};

/// The CSV header: the columns joined by commas, without a line end.
std::string csv_header();

/// "met", "missed" or "pending".
const char* outcome_name(job_outcome outcome);

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_COLUMNS_H_
