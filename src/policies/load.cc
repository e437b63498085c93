#include "policies/load.h"

#include <cstdio>

#include "report/percent.h"

namespace tickplan {

double utilisation(const task& t) {
  return static_cast<double>(t.exec_time) / static_cast<double>(t.period);
}

float add_load(float load, double value) {
  return static_cast<float>(static_cast<double>(load) + value);
}

std::string load_percent(float load) {
  return one_decimal(static_cast<double>(load) * 100.0);
}

void print_full_bound() {
  std::fprintf(out_stream, "which has a schedulability bound of 100%%\n");
}

void print_total_load(float load) {
  std::fprintf(out_stream, "Total system task load = %s%%\n",
               load_percent(load).c_str());
}

void print_critical_load(float critical, float total) {
  std::fprintf(out_stream,
               "which accounts for a critical load of %s%%, over a total "
               "system load of %s%%\n",
               load_percent(critical).c_str(), load_percent(total).c_str());
}

void print_verdict(const char* verdict, const char* policy_short_name) {
  std::fprintf(out_stream, "%s schedulable under %s\n\n", verdict,
               policy_short_name);
}

}  // namespace tickplan
