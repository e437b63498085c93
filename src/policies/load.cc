/*
 * Sums task loads in single precision and words the results as report lines. A policy's set-up
 * feeds each utilisation through add_load, prints the sum, then ends with print_verdict, which
 * also records the outcome in the run's state.
 */
#include "policies/load.h"

#include "numtext/percent.h"
#include "taskset/output.h"
#include "taskset/run_state.h"

namespace tickplan {

double utilisation(const task& t) {
  return static_cast<double>(t.exec_time) / static_cast<double>(t.period);
}

float add_load(float load, double value) {
  // Rounding after every addition makes the sum depend on the order in which tasks are added.
  return static_cast<float>(static_cast<double>(load) + value);
}

std::string load_percent(float load) {
  return one_decimal(static_cast<double>(load) * 100.0);
}

void print_full_bound() {
  out_printf("which has a schedulability bound of 100%%\n");
}

void print_total_load(float load) {
  // Checked first so that no percentage text is built when nothing is printed.
  if (!printing()) return;
  out_printf("Total system task load = %s%%\n", load_percent(load).c_str());
}

void print_critical_load(float critical, float total) {
  if (!printing()) return;
  out_printf(
      "which accounts for a critical load of %s%%, over a total system load of %s%%\n",
      load_percent(critical).c_str(), load_percent(total).c_str());
}

const char* verdict_opening(schedulability verdict) {
  switch (verdict) {
    case schedulability::is:
      return "So, the whole task set IS";
    case schedulability::may_be:
      return "So, the whole task set MAY BE";
    case schedulability::may_not_be:
      return "WARNING: the whole task set MAY NOT be";
    case schedulability::is_not:
    // Shares the wording of is_not, by way of the return after the switch.
    case schedulability::none:
      break;
  }
  return "WARNING: the whole task set IS NOT";
}

void print_verdict(schedulability verdict) {
  // Stored whether or not the line is printed.
  run().verdict = verdict;
  out_printf("%s schedulable under %s\n\n", verdict_opening(verdict),
             run().policy->short_name);
}

}  // namespace tickplan
