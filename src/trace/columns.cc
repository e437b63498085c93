#include "trace/columns.h"

namespace tickplan {

std::string csv_header() {
  std::string text;
  for (const char* column : JOB_COLUMNS) {
    if (!text.empty()) text += ',';
    text += column;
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
