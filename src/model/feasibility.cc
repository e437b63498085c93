#include "model/feasibility.h"

#include <algorithm>
#include <numeric>

namespace tickplan {

namespace {

// The least common multiple of the periods, or none when it reaches the
// model's time limit.
std::optional<int64_t> lcm_of_periods(const model& m) {
  int64_t h = 1;
  for (const model_task& t : m.tasks) {
    int64_t g = std::gcd(h, t.period);
    int64_t step = t.period / g;
    if (h > (MODEL_TIME_LIMIT - 1) / step) return std::nullopt;
    h *= step;
  }
  return h;
}

// a + b, or none when it reaches the limit; both are below it.
std::optional<int64_t> add(std::optional<int64_t> a, int64_t b) {
  if (!a || *a >= MODEL_TIME_LIMIT - b) return std::nullopt;
  return *a + b;
}

}  // namespace

feasibility feasibility_interval(const model& m) {
  feasibility f;
  int64_t largest_offset = 0;
  int64_t largest_deadline = 0;
  bool past_period = false;
  for (const model_task& t : m.tasks) {
    largest_offset = std::max(largest_offset, t.offset);
    largest_deadline = std::max(largest_deadline, t.deadline);
    past_period = past_period || t.deadline > t.period;
    f.sample = f.sample || t.jitter > 0 ||
               t.arrival == arrival_kind::sporadic ||
               (t.execution != execution_kind::wcet && t.bcet < t.wcet);
  }
  f.hyperperiod = lcm_of_periods(m);
  if (largest_offset > 0) {
    // Leung and Merrill (EDF), Leung and Whitehead (fixed priorities): the
    // schedule from the largest offset + H repeats every H.
    f.rule = feasibility_rule::offsets;
    f.end = add(add(f.hyperperiod, largest_offset), f.hyperperiod.value_or(0));
    if (past_period) f.end = add(f.end, largest_deadline);
  } else if (past_period) {
    // Every job released before H is done by H when U <= 1; the jobs
    // released before H have their deadlines by H + the largest deadline.
    f.rule = feasibility_rule::past_the_period;
    f.end = add(f.hyperperiod, largest_deadline);
  } else {
    f.rule = feasibility_rule::hyperperiod;
    f.end = f.hyperperiod;
  }
  return f;
}

const char* feasibility_words(feasibility_rule rule) {
  switch (rule) {
    case feasibility_rule::hyperperiod:
      return "the hyperperiod H";
    case feasibility_rule::past_the_period:
      return "H plus the largest deadline";
    case feasibility_rule::offsets:
      return "the largest offset plus 2H";
  }
  return "the hyperperiod H";
}

}  // namespace tickplan
