#include "trace/columns.h"

namespace tickplan {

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
