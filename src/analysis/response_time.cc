#include "analysis/response_time.h"

namespace tickplan {

namespace {

// One step of the recurrence from `r`; false when a sum leaves 64 bits.
bool next_value(const task_entry& task,
                const std::vector<const task_entry*>& higher, int64_t r,
                int64_t& next) {
  int64_t sum = task.exec_time;
  for (const task_entry* j : higher) {
    int64_t releases = (r + j->period - 1) / j->period;
    int64_t demand = 0;
    if (__builtin_mul_overflow(releases, int64_t{j->exec_time}, &demand) ||
        __builtin_add_overflow(sum, demand, &sum)) {
      return false;
    }
  }
  next = sum;
  return true;
}

}  // namespace

response_time solve_response_time(
    const task_entry& task, const std::vector<const task_entry*>& higher) {
  response_time result;
  // Room for the steps a search usually takes, taken at once.
  result.iterations.reserve(16);
  int64_t r = task.exec_time;
  for (const task_entry* j : higher) r += j->exec_time;
  result.iterations.push_back(r);
  for (int step = 0; step < RESPONSE_STEP_LIMIT; ++step) {
    int64_t next = 0;
    if (!next_value(task, higher, r, next)) break;
    if (next == r) {
      result.value = r;
      return result;
    }
    r = next;
    result.iterations.push_back(r);
  }
  result.stopped = true;
  return result;
}

}  // namespace tickplan
