// The fields of a job, listed once for the CSV and the JSON writers.
#ifndef TICKPLAN_TRACE_COLUMNS_H_
#define TICKPLAN_TRACE_COLUMNS_H_

#include <array>
#include <string>

#include "driver/simulate.h"

namespace tickplan {

/// What a job field holds, which decides how each format writes it.
enum class field_kind : int8_t {
  letter,   ///< the task's letter
  name,     ///< the task's name
  number,   ///< a count or a tick that always applies
  tick,     ///< a tick, or none for -1 (an empty CSV field, JSON null)
  outcome,  ///< "met", "missed" or "pending"
};

/// One field: its name (the CSV header's column and the JSON job's key),
/// its kind, and its value for the number and tick kinds.
struct job_field {
  const char* name;
  field_kind kind;
  int (*value)(const job& j);
};

/// The fields in the order of both formats.
extern const std::array<job_field, 12> JOB_FIELDS;

/// The CSV header: the columns joined by commas, without a line end.
std::string csv_header();

/// "met", "missed" or "pending".
const char* outcome_name(job_outcome outcome);

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_COLUMNS_H_
