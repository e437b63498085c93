#include "trace/columns.h"

namespace tickplan {

// clang-format off
const std::array<job_field, 12> JOB_FIELDS = {{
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

std::string csv_header() {
  std::string text;
  for (const job_field& field : JOB_FIELDS) {
    if (!text.empty()) text += ',';
    text += field.name;
  }
  return text;
}

const char* outcome_name(job_outcome outcome) {
  switch (outcome) {
    case job_outcome::met:
      return "met";
    case job_outcome::missed:
      return "missed";
    case job_outcome::pending:
      break;
  }
  return "pending";
}

}  // namespace tickplan
