#include "analysis/analysis.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <numeric>

#include "analysis/load_sum.h"
#include "analysis/response_time.h"
#include "policies/load.h"
#include "policies/rm.h"
#include "taskset/hyperperiod.h"
#include "taskset/run_state.h"
#include "taskset/task.h"

namespace tickplan {

namespace {

// The declared task as the task record that the policies' load helpers take.
task as_task(const task_entry& declared) {
  task t{};
  t.period = declared.period;
  t.exec_time = declared.exec_time;
  return t;
}

// Indices of the tasks in rate-monotonic order: shorter period first,
// equal periods by letter, as the policies' lists keyed by period stand.
std::vector<std::size_t> rate_monotonic_order(const task_set& set) {
  std::vector<std::size_t> order(set.tasks.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) {
                     return set.tasks[a].period < set.tasks[b].period;
                   });
  return order;
}

// The least common multiple of the periods, or none past 2^63 - 1.
std::optional<int64_t> set_hyperperiod(const task_set& set) {
  std::vector<int> periods;
  for (const task_entry& t : set.tasks) periods.push_back(t.period);
  return hyperperiod(periods);
}

// True when, in the given order, every period divides the next.
bool harmonic(const task_set& set, const std::vector<std::size_t>& order) {
  for (std::size_t k = 1; k < order.size(); ++k) {
    if (set.tasks[order[k]].period % set.tasks[order[k - 1]].period != 0) {
      return false;
    }
  }
  return true;
}

// The word of tickplan -r's verdict line for the verdict.
const char* verdict_word(schedulability verdict) {
  if (verdict == schedulability::is) return "is";
  if (verdict == schedulability::is_not) return "is not";
  return "may not be";
}

// tickplan -r's verdict, as its set-up gives it: the load summed in single
// precision in the order of its priority list, which is the rate-monotonic
// order, judged against the bound by the policy's own rule.
void tickplan_verdict(const task_set& set,
                      const std::vector<std::size_t>& order, rm_analysis& rm) {
  float bound = rm_bound(static_cast<int>(set.tasks.size()));
  rm.liu_layland_bound = bound;
  float total = 0.0f;
  for (std::size_t i : order)
    total = add_load(total, utilisation(as_task(set.tasks[i])));
  rm.load = total;
  rm.verdict = verdict_word(rm_verdict(total, bound));
}

// The response times, the exact verdict and the first failure: the first
// jobs of the tasks whose response time passes their period miss at their
// first deadline, and nothing misses before the least such period.
void rm_exact(const task_set& set, const std::vector<std::size_t>& order,
              rm_analysis& rm) {
  std::size_t n = set.tasks.size();
  rm.response_times.assign(n, std::nullopt);
  rm.iterations.assign(n, {});
  rm.search_stopped.assign(n, false);
  std::vector<bool> misses(n, false);
  std::vector<const task_entry*> higher;
  load_sum before;  // the utilisation of the tasks in `higher`
  for (std::size_t i : order) {
    const task_entry& t = set.tasks[i];
    if (before.compare_with_one() < 0) {
      response_time r = solve_response_time(t, higher);
      rm.response_times[i] = r.value;
      rm.iterations[i] = std::move(r.iterations);
      rm.search_stopped[i] = r.stopped;
    }
    misses[i] = !rm.response_times[i] || *rm.response_times[i] > t.period;
    higher.push_back(&t);
    before.add(t.exec_time, t.period);
  }
  rm.schedulable =
      std::none_of(misses.begin(), misses.end(), [](bool m) { return m; });

  int first = INT32_MAX;
  for (std::size_t i = 0; i < n; ++i) {
    if (misses[i]) first = std::min(first, int{set.tasks[i].period});
  }
  if (first > set.max_time) return;
  failure_point point{static_cast<int16_t>(first), ""};
  for (std::size_t i = 0; i < n; ++i) {
    if (misses[i] && set.tasks[i].period == first)
      point.tasks += task_letter(i);
  }
  rm.first_failure = point;
}

rm_analysis analyze_rm(const task_set& set,
                       const std::vector<std::size_t>& order) {
  rm_analysis rm{};
  for (std::size_t i : order) rm.order += task_letter(i);
  tickplan_verdict(set, order, rm);
  growth_product product;
  for (const task_entry& t : set.tasks) product.multiply(t.exec_time, t.period);
  rm.hyperbolic_product = product.value();
  rm.hyperbolic = product.compare_with_two() <= 0;
  rm.harmonic = harmonic(set, order);
  rm_exact(set, order, rm);
  return rm;
}

// The first deadline within MAXTIME at which the demand of the jobs due by
// then exceeds the time: EDF misses nothing before it and something there.
// The demand grows only at deadlines, so only they are visited, in order,
// from a heap of each task's next deadline.
std::optional<int16_t> edf_first_failure(const task_set& set) {
  struct next_deadline {
    int32_t at;
    int32_t period;
    int32_t exec_time;
  };
  assert(set.tasks.size() <= static_cast<std::size_t>(MAX_TASKS));
  std::array<next_deadline, MAX_TASKS> heap{};
  std::size_t n = 0;
  for (const task_entry& t : set.tasks)
    heap[n++] = {t.period, t.period, t.exec_time};
  auto later = [](const next_deadline& a, const next_deadline& b) {
    return a.at > b.at;
  };
  std::make_heap(heap.begin(), heap.begin() + n, later);
  int64_t demand = 0;
  while (n > 0 && heap[0].at <= set.max_time) {
    const int32_t d = heap[0].at;
    while (heap[0].at == d) {
      std::pop_heap(heap.begin(), heap.begin() + n, later);
      next_deadline& due = heap[n - 1];
      demand += due.exec_time;
      due.at += due.period;
      std::push_heap(heap.begin(), heap.begin() + n, later);
    }
    if (demand > d) return static_cast<int16_t>(d);
  }
  return std::nullopt;
}

// tickplan -m's critical set: HIGH tasks in rate-monotonic order, each
// utilisation rounded to single precision and summed so, taken while the
// sum stays at most 1 and no HIGH task before has failed.
muf_analysis analyze_muf(const task_set& set,
                         const std::vector<std::size_t>& order) {
  muf_analysis muf{};
  float high = 0.0f;
  bool accepting = true;
  load_sum critical;
  load_sum exact_high;
  bool exact_accepting = true;
  for (std::size_t i : order) {
    const task_entry& t = set.tasks[i];
    if (!t.critical) continue;
    high = add_load(high, static_cast<float>(utilisation(as_task(t))));
    if (high <= 1.0f && accepting) {
      muf.critical_set += task_letter(i);
      critical.add(t.exec_time, t.period);
    } else {
      accepting = false;
      muf.rejected += task_letter(i);
    }
    exact_high.add(t.exec_time, t.period);
    exact_accepting = exact_accepting && exact_high.compare_with_one() <= 0;
    if (exact_accepting) muf.exact_critical_set += task_letter(i);
  }
  muf.critical_utilisation = critical.value();
  muf.critical_fits = critical.compare_with_one() <= 0;
  return muf;
}

// The runs of LLF and MUF, the margins and the scaling factors.
void analyze_further(const task_set& set, const std::vector<std::size_t>& order,
                     set_analysis& a) {
  std::string every_task;
  for (std::size_t i = 0; i < set.tasks.size(); ++i)
    every_task += task_letter(i);
  a.rm.margins = rm_margins(set, order);
  a.rm.scaling = rm_scaling_factor(set, order);
  a.edf.margins = utilisation_margins(set, every_task);
  a.edf.scaling = edf_scaling_factor(set, a.utilisation);
  a.llf = analyze_laxity(set, 'l', a.edf.schedulable, a.hyperperiod, "");
  a.llf_schedulable = *a.llf.schedulable;
  a.muf.verdict = analyze_laxity(set, 'm', a.edf.schedulable, a.hyperperiod,
                                 a.muf.critical_set);
  a.muf.margins = utilisation_margins(set, a.muf.critical_set);
}

}  // namespace

set_analysis analyze(const task_set& set, analysis_depth depth) {
  set_analysis a{};
  load_sum total;
  a.task_utilisations.reserve(set.tasks.size());
  for (const task_entry& t : set.tasks) {
    a.task_utilisations.emplace_back(t.exec_time, t.period);
    total.add(t.exec_time, t.period);
  }
  a.utilisation = total.value();
  a.hyperperiod = set_hyperperiod(set);
  a.covers_hyperperiod =
      a.hyperperiod && int64_t{set.max_time} >= *a.hyperperiod;
  const std::vector<std::size_t> order = rate_monotonic_order(set);
  a.rm = analyze_rm(set, order);
  a.edf.schedulable = total.compare_with_one() <= 0;
  if (!a.edf.schedulable) a.edf.first_failure = edf_first_failure(set);
  a.llf_schedulable = a.edf.schedulable;
  a.muf = analyze_muf(set, order);
  if (depth == analysis_depth::full) analyze_further(set, order, a);
  return a;
}

}  // namespace tickplan
