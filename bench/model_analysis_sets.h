// The two generated sets of the model analysis's speed goals: a
// thousand tasks with constrained deadlines and a hyperperiod past 10^12
// for QPA, and a thousand tasks with release jitter for the response-time
// analysis.
#ifndef TICKPLAN_BENCH_MODEL_ANALYSIS_SETS_H_
#define TICKPLAN_BENCH_MODEL_ANALYSIS_SETS_H_

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "modelanalysis/rt_task.h"

namespace tickplan {

// A number in [0, 1) from the top 53 bits of the raw output.
inline double bench_unit(std::mt19937_64& gen) {
  return static_cast<double>(gen() >> 11) * 0x1p-53;
}

// `n` tasks of utilisation `total` (UUniFast), periods log-uniform in
// [lo, hi], deadlines from `least` of the way between C and T up to T,
// jitter up to `jitter` of the period.
inline std::vector<rt_task> bench_set(uint64_t seed, int n, double total,
                                      double lo, double hi, double least,
                                      double jitter) {
  std::mt19937_64 gen(seed);
  std::vector<double> u;
  double left = total;
  for (int i = 1; i < n; ++i) {
    double next = left * std::pow(bench_unit(gen), 1.0 / (n - i));
    u.push_back(left - next);
    left = next;
  }
  u.push_back(left);
  std::vector<rt_task> tasks;
  for (int i = 0; i < n; ++i) {
    rt_task t;
    t.name = "t" + std::to_string(i + 1);
    t.period = static_cast<int64_t>(
        std::exp(std::log(lo) + bench_unit(gen) * std::log(hi / lo)));
    t.wcet = std::max<int64_t>(
        1, static_cast<int64_t>(u[i] * static_cast<double>(t.period)));
    t.deadline =
        t.wcet + static_cast<int64_t>(static_cast<double>(t.period - t.wcet) *
                                      (least + (1 - least) * bench_unit(gen)));
    t.jitter = static_cast<int64_t>(jitter * bench_unit(gen) *
                                    static_cast<double>(t.period));
    t.jitter = std::min(t.jitter, t.deadline - t.wcet);
    tasks.push_back(t);
  }
  return tasks;
}

/// QPA's set: 1000 tasks at utilisation 0.95, periods 10^3 to 10^7,
/// deadlines from 90% of the way, no jitter.
inline std::vector<rt_task> qpa_bench_set() {
  return bench_set(2009, 1000, 0.95, 1e3, 1e7, 0.9, 0.0);
}

/// The response-time set: 1000 tasks at utilisation 0.7, periods 10^3 to
/// 10^7, deadlines at the period, jitter up to 5% of the period.
inline std::vector<rt_task> rta_bench_set() {
  return bench_set(1994, 1000, 0.7, 1e3, 1e7, 1.0, 0.05);
}

}  // namespace tickplan

#endif  // TICKPLAN_BENCH_MODEL_ANALYSIS_SETS_H_
