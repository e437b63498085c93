#include "modelanalysis/demand.h"

#include <algorithm>
#include <compare>
#include <functional>
#include <numeric>
#include <queue>

#include "modelanalysis/utilisation.h"

namespace tickplan {

namespace {

// Most points the search for the first failure walks below the failure
// that QPA found; past it the QPA failure is reported, not the first.
constexpr int64_t FIRST_FAILURE_POINTS = 10000000;
// Most steps of the busy-period recurrence.
constexpr int64_t BUSY_PERIOD_STEPS = 1000000;

int64_t effective_deadline(const rt_task& t) {
  return t.deadline - t.jitter;
}

}  // namespace

demand_function::demand_function(const std::vector<rt_task>& tasks,
                                 demand_options options)
    : tasks_(tasks) {
  first_ = INT64_MAX;
  for (const rt_task& t : tasks) {
    first_ = std::min(first_, effective_deadline(t));
    due_blocking_.emplace_back(effective_deadline(t), t.blocking);
    if (options.non_preemptive)
      later_blocking_.emplace_back(t.deadline - 1, t.wcet - 1);
  }
  std::sort(due_blocking_.begin(), due_blocking_.end());
  for (std::size_t k = 1; k < due_blocking_.size(); ++k)
    due_blocking_[k].second =
        std::max(due_blocking_[k].second, due_blocking_[k - 1].second);
  std::sort(later_blocking_.begin(), later_blocking_.end());
  for (std::size_t k = later_blocking_.size(); k-- > 1;)
    later_blocking_[k - 1].second =
        std::max(later_blocking_[k - 1].second, later_blocking_[k].second);
  starts_.push_back(0);
  for (const auto& [from, b] : later_blocking_)
    if (from > 0) starts_.push_back(from);
  std::sort(starts_.begin(), starts_.end());
  starts_.erase(std::unique(starts_.begin(), starts_.end()), starts_.end());
}

int128 demand_function::demand(int64_t t) const {
  int128 sum = 0;
  for (const rt_task& task : tasks_) {
    int64_t d = effective_deadline(task);
    if (d > t) continue;
    sum += int128((t - d) / task.period + 1) * task.wcet;
  }
  return sum;
}

int64_t demand_function::blocking(int64_t t) const {
  int64_t b = 0;
  // The tasks due by t: the last entry with a deadline at most t.
  auto due =
      std::upper_bound(due_blocking_.begin(), due_blocking_.end(), t,
                       [](int64_t x, const std::pair<int64_t, int64_t>& e) {
                         return x < e.first;
                       });
  if (due != due_blocking_.begin()) b = std::prev(due)->second;
  // A job that started a tick before 0 and is due after t: D_k - 1 > t.
  auto later =
      std::upper_bound(later_blocking_.begin(), later_blocking_.end(), t,
                       [](int64_t x, const std::pair<int64_t, int64_t>& e) {
                         return x < e.first;
                       });
  if (later != later_blocking_.end()) b = std::max(b, later->second);
  return b;
}

int64_t demand_function::largest_blocking() const {
  int64_t b = due_blocking_.empty() ? 0 : due_blocking_.back().second;
  if (!later_blocking_.empty()) b = std::max(b, later_blocking_.front().second);
  return b;
}

std::optional<int64_t> demand_function::deadline_at_most(int64_t x) const {
  std::optional<int64_t> best;
  for (const rt_task& task : tasks_) {
    int64_t d = effective_deadline(task);
    if (d > x) continue;
    int64_t latest = d + (x - d) / task.period * task.period;
    if (!best || latest > *best) best = latest;
  }
  return best;
}

namespace {

// The least common multiple of the periods, or none past 2^63 - 1.
std::optional<int64_t> periods_lcm(const std::vector<rt_task>& tasks) {
  int64_t h = 1;
  for (const rt_task& t : tasks) {
    int64_t step = t.period / std::gcd(h, t.period);
    if (__builtin_mul_overflow(h, step, &h)) return std::nullopt;
  }
  return h;
}

// Zhang and Burns's La for U < 1: no failure lies past
// max(max(D_i - J_i - T_i), (B + sum (T_i - D_i + J_i) U_i) / (1 - U)),
// or none when it passes 2^62.
std::optional<int64_t> zhang_burns_bound(const std::vector<rt_task>& tasks,
                                         const utilisation_sum& u,
                                         int64_t blocking) {
  const mpz_class& lcm = u.denominator;
  mpz_class top = big(blocking) * lcm;
  int64_t floor_part = INT64_MIN;
  for (const rt_task& t : tasks) {
    int64_t d = effective_deadline(t);
    floor_part = std::max(floor_part, d - t.period);
    top += big(t.period - d) * big(t.wcet) * (lcm / big(t.period));
  }
  mpz_class bottom = lcm - u.numerator;
  mpz_class la;
  mpz_fdiv_q(la.get_mpz_t(), top.get_mpz_t(), bottom.get_mpz_t());
  if (la > big(RT_TIME_LIMIT)) return std::nullopt;
  return std::max(floor_part, static_cast<int64_t>(la.get_si()));
}

// The synchronous busy period with jitter, w = B + sum ceil((w + J_i) /
// T_i) C_i, or none when it passes `cap` or the step limit.
std::optional<int64_t> busy_period(const std::vector<rt_task>& tasks,
                                   int64_t blocking, int64_t cap) {
  int128 w = blocking;
  for (const rt_task& t : tasks) w += t.wcet;
  for (int64_t step = 0; step < BUSY_PERIOD_STEPS; ++step) {
    if (w > cap) return std::nullopt;
    int128 next = blocking;
    for (const rt_task& t : tasks)
      next += ceil_div(w + t.jitter, int128(t.period)) * t.wcet;
    if (next == w) return static_cast<int64_t>(w);
    w = next;
  }
  return std::nullopt;
}

// The bound L into `a`, or the reason there is none; false when the
// utilisation already decides or no bound is known.
bool find_bound(const std::vector<rt_task>& tasks, const demand_function& h,
                demand_analysis& a) {
  utilisation_sum u = sum_utilisation(tasks);
  std::strong_ordering against_one = compare_to_one(u);
  if (against_one > 0) {
    a.schedulable = false;
    a.decided_by = "utilisation";
    return false;
  }
  int64_t blocking = h.largest_blocking();
  std::optional<int64_t> la;
  if (against_one < 0) la = zhang_burns_bound(tasks, u, blocking);
  std::optional<int64_t> lb =
      busy_period(tasks, blocking, la ? *la : RT_TIME_LIMIT);
  if (lb && (!la || *lb <= *la)) {
    a.bound = lb;
    a.bound_by = "busy period";
  } else if (la) {
    a.bound = la;
    a.bound_by = "Zhang and Burns's La";
  }
  if (!a.bound && against_one == 0) {
    // At utilisation 1 the demand repeats every hyperperiod past the
    // longest deadline (Baruah, Rosier and Howell).
    std::optional<int64_t> period = periods_lcm(tasks);
    int64_t longest = 0;
    for (const rt_task& t : tasks)
      longest = std::max(longest, effective_deadline(t));
    if (period && *period <= RT_TIME_LIMIT) {
      a.bound = *period + longest;
      a.bound_by = "hyperperiod plus the longest deadline";
    }
  }
  if (!a.bound) {
    a.reason =
        "the utilisation is 1, the busy period does not end and the hyperperiod passes 2^62 ticks";
    return false;
  }
  return true;
}

// Per task due by t, how many of its jobs are.
std::vector<std::pair<std::size_t, int64_t>> due_by(
    const std::vector<rt_task>& tasks, int64_t t) {
  std::vector<std::pair<std::size_t, int64_t>> due;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    int64_t d = effective_deadline(tasks[i]);
    if (d <= t) due.emplace_back(i, (t - d) / tasks[i].period + 1);
  }
  return due;
}

// REQUIRES: every D_i - J_i > 0.
// The walk from 0 up over every absolute deadline to `last`, adding each
// job's demand as its deadline passes; the first failure, if any, and the
// points walked. Stops after `limit` points with `complete` false.
std::optional<demand_failure> walk_up(const std::vector<rt_task>& tasks,
                                      const demand_function& h, int64_t last,
                                      int64_t limit, int64_t& points,
                                      bool& complete) {
  using entry = std::pair<int64_t, std::size_t>;
  std::priority_queue<entry, std::vector<entry>, std::greater<>> next;
  for (std::size_t i = 0; i < tasks.size(); ++i)
    next.emplace(effective_deadline(tasks[i]), i);
  int128 demand = 0;
  complete = true;
  while (!next.empty() && next.top().first <= last) {
    if (points >= limit) {
      complete = false;
      return std::nullopt;
    }
    int64_t t = next.top().first;
    while (!next.empty() && next.top().first == t) {
      std::size_t i = next.top().second;
      next.pop();
      demand += tasks[i].wcet;
      next.emplace(t + tasks[i].period, i);
    }
    ++points;
    int128 load = demand + h.blocking(t);
    if (load > t) {
      demand_failure f;
      f.t = t;
      f.demand = load;
      f.first = true;
      f.due = due_by(tasks, t);
      return f;
    }
  }
  return std::nullopt;
}

// QPA over one stretch [lo, hi] in which the blocking term does not fall:
// from the latest deadline down, jumping to the latest deadline at most
// h(t) while h(t) < t; below h(t) no deadline can fail. The failing
// deadline, if any.
std::optional<int64_t> quick_stretch(const demand_function& h,
                                     const load_function& load, int64_t lo,
                                     int64_t hi, int64_t& points) {
  std::optional<int64_t> t = h.deadline_at_most(hi);
  int64_t floor = std::max(lo, h.first_deadline());
  while (t && *t >= lo) {
    int128 v = load(*t);
    ++points;
    if (v > *t) return *t;
    if (v <= floor) return std::nullopt;
    t = v < *t ? h.deadline_at_most(static_cast<int64_t>(v))
               : h.deadline_at_most(*t - 1);
  }
  return std::nullopt;
}

// The first failure at or below `failing`, by the walk up, or the QPA
// failure itself when the walk is too long.
demand_failure first_failure(const std::vector<rt_task>& tasks,
                             const demand_function& h, int64_t failing) {
  int64_t points = 0;
  bool complete = true;
  std::optional<demand_failure> f =
      walk_up(tasks, h, failing, FIRST_FAILURE_POINTS, points, complete);
  if (f) return *f;
  demand_failure at;
  at.t = failing;
  at.demand = h.load(failing);
  at.first = complete;
  at.due = due_by(tasks, failing);
  return at;
}

// A set in which some job's jitter reaches its deadline fails at 0.
bool fails_at_zero(const std::vector<rt_task>& tasks, const demand_function& h,
                   demand_analysis& a) {
  if (h.first_deadline() > 0) return false;
  a.schedulable = false;
  a.decided_by = "processor demand";
  a.points_checked = 1;
  demand_failure f;
  f.t = 0;
  f.demand = h.load(0);
  f.first = true;
  f.due = due_by(tasks, 0);
  a.failure = f;
  return true;
}

}  // namespace

std::optional<int64_t> quick_search(const demand_function& h,
                                    const load_function& load, int64_t bound,
                                    int64_t& points) {
  const std::vector<int64_t>& starts = h.segment_starts();
  for (std::size_t s = starts.size(); s-- > 0;) {
    if (starts[s] > bound) continue;
    int64_t hi =
        s + 1 < starts.size() ? std::min(bound, starts[s + 1] - 1) : bound;
    std::optional<int64_t> failing =
        quick_stretch(h, load, starts[s], hi, points);
    if (failing) return failing;
  }
  return std::nullopt;
}

demand_analysis edf_demand(const std::vector<rt_task>& tasks,
                           demand_options options) {
  demand_analysis a;
  demand_function h(tasks, options);
  if (!find_bound(tasks, h, a)) return a;
  if (fails_at_zero(tasks, h, a)) return a;
  std::optional<int64_t> failing = quick_search(
      h, [&h](int64_t t) { return h.load(t); }, *a.bound, a.points_checked);
  if (failing) {
    a.schedulable = false;
    a.decided_by = "processor demand";
    if (options.verdict_only) {
      demand_failure f;
      f.t = *failing;
      f.demand = h.load(*failing);
      a.failure = f;
    } else {
      a.failure = first_failure(tasks, h, *failing);
    }
    return a;
  }
  a.schedulable = true;
  a.decided_by = "processor demand";
  return a;
}

demand_analysis edf_demand_plain(const std::vector<rt_task>& tasks,
                                 demand_options options, int64_t limit) {
  demand_analysis a;
  demand_function h(tasks, options);
  if (!find_bound(tasks, h, a)) return a;
  if (fails_at_zero(tasks, h, a)) return a;
  bool complete = true;
  a.failure = walk_up(tasks, h, *a.bound, limit, a.points_checked, complete);
  if (!complete) {
    a.reason = "the walk over every deadline passed its limit";
    return a;
  }
  a.schedulable = !a.failure;
  a.decided_by = "processor demand";
  return a;
}

}  // namespace tickplan
