#include "sweep/intervals.h"

#include <algorithm>
#include <cstdint>

namespace tickplan {

decisive_run decisive_run_of(char policy) {
  switch (policy) {
    case 'r':
      return decisive_run::longest_period;
    case 'e':
      return decisive_run::busy_period;
    default:
      return decisive_run::hyperperiod;
  }
}

// The fixed-point iteration from the sum of the execution times: each step
// is the work released before the last, which rises until it stands still
// (the busy period's end) or passes the limit. Every value is at most
// limit + the work of one release of every task, far inside 64 bits.
std::optional<int> busy_period_end(const task_set& set, int limit) {
  int64_t length = 0;
  for (const task_entry& t : set.tasks) length += t.exec_time;
  for (;;) {
    if (length > limit) return std::nullopt;
    int64_t released = 0;
    for (const task_entry& t : set.tasks)
      released += (length + t.period - 1) / t.period * t.exec_time;
    if (released == length) return static_cast<int>(length);
    length = released;
  }
}

run_reach reach_of(const task_set& set, bool covers_hyperperiod) {
  run_reach reach;
  reach.hyperperiod = covers_hyperperiod;
  int longest = 0;
  for (const task_entry& t : set.tasks)
    longest = std::max<int>(longest, t.period);
  reach.longest_period = longest <= set.max_time;
  reach.busy_period = busy_period_end(set, set.max_time).has_value();
  return reach;
}

bool decides(const run_reach& reach, decisive_run interval) {
  switch (interval) {
    case decisive_run::longest_period:
      return reach.longest_period || reach.hyperperiod;
    case decisive_run::busy_period:
      return reach.busy_period || reach.hyperperiod;
    case decisive_run::hyperperiod:
      return reach.hyperperiod;
  }
  return reach.hyperperiod;
}

}  // namespace tickplan
