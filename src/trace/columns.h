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

/// The fields in the order of both formats; known to the compiler, so that
/// a loop over one field's values can inline its reading.
// clang-format off
inline constexpr std::array<job_field, 12> JOB_FIELDS = {{
    {"task", field_kind::letter, nullptr},
    {"name", field_kind::name, nullptr},
    {"instance", field_kind::number, [](const job& j) -> int { return j.instance; }},
    {"release", field_kind::number, [](const job& j) -> int { return j.release; }},
    {"deadline", field_kind::number, [](const job& j) -> int { return j.deadline; }},
    {"start", field_kind::tick, [](const job& j) -> int { return j.start; }},
    {"finish", field_kind::tick, [](const job& j) -> int { return j.finish; }},
    {"response", field_kind::tick, [](const job& j) -> int { return j.finish < 0 ? -1 : j.finish - j.release; }},
    {"executed", field_kind::number, [](const job& j) -> int { return j.executed; }},
    {"preemptions", field_kind::number, [](const job& j) -> int { return j.preemptions; }},
    {"outcome", field_kind::outcome, nullptr},
    {"lost_at", field_kind::tick, [](const job& j) -> int { return j.lost_at; }},
}};
// clang-format on

/// The CSV header: the columns joined by commas, without a line end.
std::string csv_header();

/// "met", "missed" or "pending".
const char* outcome_name(job_outcome outcome);

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_COLUMNS_H_
