// What the schedulability tests share: loads summed in single precision and
// the lines that report them.
#ifndef TICKPLAN_POLICIES_LOAD_H_
#define TICKPLAN_POLICIES_LOAD_H_

#include <string>

#include "taskset/run_state.h"
#include "taskset/task.h"

namespace tickplan {

/// The task's utilisation, `exec_time` / `period`, in double precision.
double utilisation(const task& t);
/// The load plus the value, summed in double and rounded to single precision.
float add_load(float load, double value);
/// The load as a percentage with one decimal.
std::string load_percent(float load);
/// Prints the opening line of the 100% tests.
void print_full_bound();
/// Prints "Total system task load = ...%" for the load.
void print_total_load(float load);
/// Prints the critical and the total load of the critical-set tests.
void print_critical_load(float critical, float total);
/// Keeps the verdict as the run's and prints its line, completed with the
/// policy's short name.
void print_verdict(schedulability verdict);
/// The verdict line's opening: "So, the whole task set IS" and the like.
const char* verdict_opening(schedulability verdict);

}  // namespace tickplan

#endif  // TICKPLAN_POLICIES_LOAD_H_
