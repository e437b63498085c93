#include "modelanalysis/sensitivity.h"

#include <gmpxx.h>

#include <algorithm>
#include <numeric>

#include "modelanalysis/checked.h"
#include "modelanalysis/demand.h"
#include "modelanalysis/utilisation.h"

namespace tickplan {

namespace {

// Most jobs of a busy period examined for the scaling factor.
constexpr int64_t SCALING_JOBS = 1000;
// Most rounds of the search for EDF's scaling factor.
constexpr int SCALING_ROUNDS = 100000;
// Most steps of W that the search for a fixed-priority factor visits.
constexpr int64_t SCALING_STEPS = 5'000'000;
// Most deadlines that the search for EDF's scaling factor visits, in all.
constexpr int64_t SCALING_POINTS = 5'000'000;

// The 128-bit value for GMP.
mpz_class big128(int128 value) {
  uint128 m = value < 0 ? uint128(0) - uint128(value) : uint128(value);
  const uint64_t words[2] = {static_cast<uint64_t>(m),
                             static_cast<uint64_t>(m >> 64)};
  mpz_class r;
  mpz_import(r.get_mpz_t(), 2, -1, sizeof(uint64_t), 0, 0, words);
  return value < 0 ? mpz_class(-r) : r;
}

// The largest value of a task's field in [from, cap] with the set still
// passing, by halving (each step one exact test): a test that passes at
// a value passes at every smaller one.
int64_t largest(std::vector<rt_task> tasks, std::size_t i,
                int64_t rt_task::*field, int64_t from, int64_t cap,
                const exact_test& test) {
  int64_t fits = from;
  int64_t fails = cap + 1;
  while (fails - fits > 1) {
    int64_t middle = fits + (fails - fits) / 2;
    tasks[i].*field = middle;
    (passes(tasks, test) ? fits : fails) = middle;
  }
  return fits;
}

// The ceiling of p / q for q > 0.
mpz_class ceil_of(const mpz_class& p, const mpz_class& q) {
  mpz_class r;
  mpz_cdiv_q(r.get_mpz_t(), p.get_mpz_t(), q.get_mpz_t());
  return r;
}

// A task's demand for job q of its busy period with the others above it:
// W(t) = (q + 1)C + sum ceil((t + J_j) / T_j) C_j.
struct job_demand {
  const std::vector<rt_task>& tasks;
  std::size_t task;
  const std::vector<std::size_t>& higher;
  int64_t q;

  int128 at(int64_t t) const {
    int128 w = int128(q + 1) * tasks[task].wcet;
    for (std::size_t j : higher)
      w += ceil_div(int128(t) + tasks[j].jitter, int128(tasks[j].period)) *
           tasks[j].wcet;
    return w;
  }
  // The last tick of the step of W that holds t: W is constant on each
  // (k T_j - J_j - T_j, k T_j - J_j].
  int64_t step_end(int64_t t, int64_t cap) const {
    int64_t end = cap;
    for (std::size_t j : higher) {
      const rt_task& h = tasks[j];
      int128 k = ceil_div(int128(t) + h.jitter, int128(h.period));
      int128 point = k * h.period - h.jitter;
      if (point < end) end = static_cast<int64_t>(point);
    }
    return end;
  }
};

// B + ceil(a W(t)), the least whole tick at which the scaled job's work
// can be done.
mpz_class scaled_load(const job_demand& w, int64_t blocking, const mpq_class& a,
                      int64_t t) {
  return big(blocking) + ceil_of(a.get_num() * big128(w.at(t)), a.get_den());
}

// The largest a such that job q meets its deadline, X = qT + D - J past the
// busy period's start: the most over t in (B, X] of (t - B) / W(t),
// found at the ends of W's steps; after each best so far, the walk skips
// to the least t at which B + a W(t) <= t again, as the recurrence does.
// None once `steps` passes its limit.
std::optional<mpq_class> job_factor(const job_demand& w, int64_t blocking,
                                    int64_t x, int64_t& steps) {
  int64_t t = blocking + 1;
  if (t > x) return mpq_class(0);
  mpq_class best(-1);
  for (;;) {
    if (++steps > SCALING_STEPS) return std::nullopt;
    int64_t end = w.step_end(t, x);
    mpq_class candidate(big(end - blocking), big128(w.at(t)));
    candidate.canonicalize();
    if (candidate > best) best = candidate;
    if (end >= x) return best;
    int64_t s = end + 1;
    for (;;) {
      mpz_class v = scaled_load(w, blocking, best, s);
      if (v <= big(s)) break;
      if (v > big(x)) return best;
      s = static_cast<int64_t>(v.get_si());
    }
    t = s;
  }
}

// Whether job q's scaled recurrence ends after the next job arrives at
// (q + 1)T - J: the busy period then holds job q + 1.
bool next_job_waits(const job_demand& w, int64_t blocking, const mpq_class& a,
                    int64_t next_arrival) {
  int64_t t = blocking + 1;
  for (;;) {
    mpz_class v = scaled_load(w, blocking, a, t);
    if (v <= big(t)) return false;
    if (v > big(next_arrival)) return true;
    t = static_cast<int64_t>(v.get_si());
  }
}

// The largest factor for one task under preemptive fixed priorities: the
// least over the jobs of its (scaled) busy period; none past the job
// limit.
std::optional<mpq_class> task_factor(const std::vector<rt_task>& tasks,
                                     std::size_t i,
                                     const std::vector<std::size_t>& higher,
                                     bool& supremum, int64_t& steps) {
  const rt_task& t = tasks[i];
  std::optional<mpq_class> a;
  std::optional<mpq_class> full;
  bool held = t.blocking > 0 || t.jitter > 0;
  if (t.deadline > t.period) {
    // Past the level's utilisation 1 the busy period never ends; at 1 it
    // ends only without blocking and jitter, so that 1/U is then a bound
    // that no factor reaches.
    std::vector<std::size_t> level = higher;
    level.push_back(i);
    for (std::size_t j : higher) held = held || tasks[j].jitter > 0;
    utilisation_sum u = sum_utilisation(tasks, level);
    full = mpq_class(u.denominator, u.numerator);
    full->canonicalize();
    a = full;
  }
  for (int64_t q = 0; q < SCALING_JOBS; ++q) {
    job_demand w{tasks, i, higher, q};
    int64_t x = q * t.period + t.deadline - t.jitter;
    std::optional<mpq_class> f = job_factor(w, t.blocking, x, steps);
    if (!f) return std::nullopt;
    if (!a || *f < *a) a = f;
    if (t.deadline <= t.period || *a <= 0) return a;
    if (held && *a == *full) {
      supremum = true;
      return a;
    }
    if (!next_job_waits(w, t.blocking, *a, (q + 1) * t.period - t.jitter))
      return a;
  }
  return std::nullopt;
}

// Audsley's assignment, with the factor as its measure: from the lowest
// level up, the task that bears the largest factor with every task left
// above it takes the level. A task's factor depends only on which tasks
// are above it and falls as that set grows, so the greedy choice gives the
// largest least factor over every order (Davis and Burns's robust
// priority assignment).
std::optional<mpq_class> opa_scaling(const std::vector<rt_task>& tasks,
                                     bool& supremum, int64_t& steps) {
  std::vector<std::size_t> open(tasks.size());
  std::iota(open.begin(), open.end(), std::size_t{0});
  std::optional<mpq_class> least;
  while (!open.empty()) {
    std::optional<mpq_class> best;
    std::size_t best_at = 0;
    bool best_sup = false;
    for (std::size_t k = 0; k < open.size(); ++k) {
      std::vector<std::size_t> higher;
      for (std::size_t j : open)
        if (j != open[k]) higher.push_back(j);
      bool sup = false;
      std::optional<mpq_class> f =
          task_factor(tasks, open[k], higher, sup, steps);
      if (!f) return std::nullopt;
      if (!best || *f > *best) {
        best = f;
        best_at = k;
        best_sup = sup;
      }
    }
    if (!least || *best < *least) {
      least = best;
      supremum = best_sup;
    }
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(best_at));
  }
  return least;
}

// Fixed priorities, preemptive: the least of the tasks' factors.
std::optional<mpq_class> fp_scaling(const std::vector<rt_task>& tasks,
                                    const exact_test& test, bool& supremum,
                                    int64_t& steps) {
  if (test.policy == fp_policy::opa) return opa_scaling(tasks, supremum, steps);
  fp_options options;
  options.ties = test.ties;
  options.keep_higher = true;
  fp_set_analysis a = analyze_fp(tasks, test.policy, options);
  std::optional<mpq_class> least;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    bool sup = false;
    std::optional<mpq_class> f = task_factor(tasks, i, a.higher[i], sup, steps);
    if (!f) return std::nullopt;
    if (!least || *f < *least) {
      least = f;
      supremum = sup;
    } else if (*f == *least) {
      supremum = supremum || sup;
    }
  }
  return least;
}

// The bound past which the scaled demand a dbf(t) + B(t) cannot pass t:
// Zhang and Burns's La for aU < 1, the hyperperiod plus the longest
// deadline at aU = 1.
std::optional<int64_t> scaled_bound(const std::vector<rt_task>& tasks,
                                    const mpq_class& a, const mpq_class& u,
                                    int64_t blocking) {
  mpq_class load = a * u;
  int64_t longest = 0;
  int64_t floor_part = INT64_MIN;
  mpq_class spread;
  for (const rt_task& t : tasks) {
    int64_t d = t.deadline - t.jitter;
    longest = std::max(longest, d);
    floor_part = std::max(floor_part, d - t.period);
    spread += mpq_class(big(t.period - d) * big(t.wcet), big(t.period));
  }
  if (load == 1) {
    int64_t h = 1;
    for (const rt_task& t : tasks) {
      int64_t step = t.period / std::gcd(h, t.period);
      if (__builtin_mul_overflow(h, step, &h) || h > RT_TIME_LIMIT)
        return std::nullopt;
    }
    return h + longest;
  }
  mpq_class la = (big(blocking) + a * spread) / (1 - load);
  mpz_class whole;
  mpz_fdiv_q(whole.get_mpz_t(), la.get_num_mpz_t(), la.get_den_mpz_t());
  if (whole > big(RT_TIME_LIMIT)) return std::nullopt;
  return std::max(floor_part, static_cast<int64_t>(whole.get_si()));
}

// Whether dbf(t) <= U t at every t: so when every D - J reaches its
// period, for then each task's demand floor((t + T - D + J) / T) C is at
// most t C / T. The scaled set at 1/U then passes without a search, whose
// steps at a load of exactly 1 grow with the hyperperiod.
bool demand_within_load(const std::vector<rt_task>& tasks) {
  for (const rt_task& t : tasks)
    if (t.deadline - t.jitter < t.period) return false;
  return true;
}

// EDF: from 1/U down, QPA on the scaled demand finds a deadline t that
// fails, and the factor falls to (t - B(t)) / dbf(t), the most that t
// allows; when no deadline fails, that is the factor.
std::optional<mpq_class> edf_scaling(const std::vector<rt_task>& tasks,
                                     std::string& note) {
  demand_function h(tasks, demand_options{});
  utilisation_sum sum = sum_utilisation(tasks);
  mpq_class u(sum.numerator, sum.denominator);
  u.canonicalize();
  mpq_class a = 1 / u;
  if (h.largest_blocking() == 0 && demand_within_load(tasks)) return a;
  int64_t points = 0;
  bool exhausted = false;
  for (int round = 0; round < SCALING_ROUNDS; ++round) {
    std::optional<int64_t> bound =
        scaled_bound(tasks, a, u, h.largest_blocking());
    if (!bound) {
      note = "the scaled set's demand bound passes 2^62 ticks";
      return std::nullopt;
    }
    std::optional<int64_t> failing = quick_search(
        h,
        [&](int64_t t) -> int128 {
          // Past the budget every stretch ends at its first point.
          if (points > SCALING_POINTS) exhausted = true;
          if (exhausted) return 0;
          mpz_class v = ceil_of(a.get_num() * big128(h.demand(t)), a.get_den());
          v += big(h.blocking(t));
          if (v > big(RT_TIME_LIMIT)) return int128(RT_TIME_LIMIT) * 4;
          return int128(v.get_si());
        },
        *bound, points);
    if (exhausted) {
      note =
          "the search visits more than 5 x 10^6 deadlines (a load of 1 over a long hyperperiod)";
      return std::nullopt;
    }
    if (!failing) return a;
    int64_t room = *failing - h.blocking(*failing);
    if (room <= 0) return mpq_class(0);
    a = mpq_class(big(room), big128(h.demand(*failing)));
    a.canonicalize();
  }
  note = "the search took more rounds than its limit";
  return std::nullopt;
}

}  // namespace

bool passes(const std::vector<rt_task>& tasks, const exact_test& test) {
  if (test.edf) {
    demand_options o;
    o.non_preemptive = test.non_preemptive;
    o.verdict_only = true;
    return edf_demand(tasks, o).schedulable == true;
  }
  fp_options o;
  o.non_preemptive = test.non_preemptive;
  o.ties = test.ties;
  o.verdict_only = true;
  return analyze_fp(tasks, test.policy, o).schedulable == true;
}

sensitivity sensitivity_of(const std::vector<rt_task>& tasks,
                           const exact_test& test) {
  sensitivity s;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const rt_task& t = tasks[i];
    s.largest_wcet.push_back(
        largest(tasks, i, &rt_task::wcet, t.wcet, t.deadline, test));
    if (!test.edf) {
      int64_t cap = std::max(t.jitter, t.deadline - t.wcet);
      s.largest_jitter.push_back(
          largest(tasks, i, &rt_task::jitter, t.jitter, cap, test));
    }
  }
  std::optional<mpq_class> factor;
  if (test.non_preemptive) {
    s.scaling_note =
        "not computed without preemption: the blocking counts whole ticks of the execution times themselves (C - 1), which a fraction of a tick does not scale";
  } else if (test.edf) {
    factor = edf_scaling(tasks, s.scaling_note);
  } else {
    bool supremum = false;
    int64_t steps = 0;
    factor = fp_scaling(tasks, test, supremum, steps);
    if (!factor) s.scaling_note = "the scaled busy period holds too many jobs";
    if (steps > SCALING_STEPS)
      s.scaling_note =
          "the search visits more than 5 x 10^6 steps of the demand (periods far shorter than a deadline)";
    if (supremum)
      s.scaling_note =
          "a bound that no factor reaches: at it a level's utilisation is 1 with blocking or jitter on top, and its busy period no longer ends; every smaller factor passes";
  }
  if (factor) {
    s.scaling = fraction(*factor);
    s.breakdown = fraction(*factor) * as_fraction(sum_utilisation(tasks));
  }
  return s;
}

}  // namespace tickplan
