/*
 * Builds the CSV header from the job field table and names job outcomes.
 */
#include "trace/columns.h"

namespace tickplan {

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
    // Leaves the switch, so a value outside the enumerators also reads as pending.
    case job_outcome::pending:
      break;
  }
  return "pending";
}

}  // namespace tickplan
