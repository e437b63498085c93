// Runs one of the model analysis's speed goals once, for callgrind to count
// (bench/model_analysis_speed.sh): `qpa` decides the 1000-task constrained
// set with EDF's demand test, `rta` the 1000-task jittered set by
// deadline-monotonic response times; each prints its verdict and figures.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>

#include "model_analysis_sets.h"
#include "modelanalysis/checked.h"
#include "modelanalysis/demand.h"
#include "modelanalysis/fp_analysis.h"

namespace {

// Whether the least common multiple of the periods passes 10^12.
bool hyperperiod_past_10_12(const std::vector<tickplan::rt_task>& tasks) {
  tickplan::int128 h = 1;
  for (const tickplan::rt_task& t : tasks) {
    int64_t rest = static_cast<int64_t>(h % t.period);
    h *= t.period / std::gcd(rest, t.period);
    if (h > 1'000'000'000'000) return true;
  }
  return false;
}

const char* verdict(const std::optional<bool>& v) {
  return !v ? "not decided" : *v ? "schedulable" : "not schedulable";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tickplan;
  if (argc != 2 ||
      (std::strcmp(argv[1], "qpa") != 0 && std::strcmp(argv[1], "rta") != 0)) {
    std::fprintf(stderr, "usage: model_analysis_calls qpa|rta\n");
    return 2;
  }
  bool qpa = std::strcmp(argv[1], "qpa") == 0;
  std::vector<rt_task> tasks = qpa ? qpa_bench_set() : rta_bench_set();
  auto start = std::chrono::steady_clock::now();
  if (qpa) {
    demand_options o;
    o.verdict_only = true;
    demand_analysis a = edf_demand(tasks, o);
    double ms = std::chrono::duration<double, std::milli>(
                    std::chrono::steady_clock::now() - start)
                    .count();
    std::printf(
        "qpa: hyperperiod %s 10^12, %s, bound %lld (%s), %lld points, %.2f ms\n",
        hyperperiod_past_10_12(tasks) ? "past" : "within",
        verdict(a.schedulable), static_cast<long long>(a.bound.value_or(-1)),
        a.bound_by.c_str(), static_cast<long long>(a.points_checked), ms);
  } else {
    fp_options o;
    o.verdict_only = true;
    o.ties = equal_keys::file_order;
    fp_set_analysis a = analyze_fp(tasks, fp_policy::dm, o);
    double ms = std::chrono::duration<double, std::milli>(
                    std::chrono::steady_clock::now() - start)
                    .count();
    long long steps = 0;
    for (const task_response& r : a.responses) steps += r.steps;
    std::printf("rta: %s, %lld recurrence steps, %.2f ms\n",
                verdict(a.schedulable), steps, ms);
  }
  return 0;
}
