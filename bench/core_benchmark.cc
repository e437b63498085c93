// Runs of the 24-task set without misses, in this process, per policy, in
// task-ticks per second: the core alone, the core with everything that
// simulate() collects, and the whole printed report into a temporary file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "driver/run.h"
#include "driver/simulate.h"
#include "taskset/loader.h"

namespace {

const std::string kSetPath = std::string(TICKPLAN_BENCH_DIR) + "/no-miss-24.tp";

// The file is read on the first call and the set kept for the rest of the process. Each benchmark
// calls this before its loop, so the reading is not timed.
const tickplan::task_set& no_miss_set() {
  static const tickplan::task_set set =
      tickplan::read_task_set(kSetPath.c_str());
  return set;
}

// Task-ticks of one run: every task in every tick from 0 to MAXTIME.
double task_ticks(const tickplan::task_set& set) {
  // Both end ticks count, hence the + 1: 24 tasks with a max_time of 99 give 24 * 100 = 2400.
  return static_cast<double>(set.tasks.size()) * (set.max_time + 1);
}

void report_rate(benchmark::State& state, const tickplan::task_set& set) {
  // kIsRate divides the value by the measured time, so it must be the total over all iterations:
  // 2400 task-ticks a run, 10 runs in 2 seconds, show as 12000 per second.
  state.counters["task_ticks"] = benchmark::Counter(
      task_ticks(set) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

void BM_Core(benchmark::State& state, char policy) {
  const tickplan::task_set& set = no_miss_set();
  tickplan::sim_options options;
  options.timeline = false;
  options.jobs = false;
  options.all_events = false;
  // DoNotOptimize keeps the compiler from dropping a run whose result nobody reads.
  for (auto _ : state)
    benchmark::DoNotOptimize(tickplan::simulate(set, policy, options));
  report_rate(state, set);
}

void BM_Collected(benchmark::State& state, char policy) {
  const tickplan::task_set& set = no_miss_set();
  for (auto _ : state)
    benchmark::DoNotOptimize(tickplan::simulate(set, policy));
  report_rate(state, set);
}

void BM_Report(benchmark::State& state, char policy) {
  const tickplan::task_set& set = no_miss_set();
  // A temporary file, written over from its start by every run.
  std::FILE* sink = std::tmpfile();
  if (sink == nullptr) {
    state.SkipWithError("no temporary file");
    return;
  }
  std::string option = std::string("-") + policy;
  std::string path = kSetPath;
  char name[] = "tickplan";
  char* argv[] = {name, option.data(), path.data(), nullptr};
  for (auto _ : state) {
    std::rewind(sink);
    int status = tickplan::run_program(3, argv, {sink, stderr, nullptr});
    if (status != 0) state.SkipWithError("the run failed");
  }
  std::fclose(sink);
  report_rate(state, set);
}

// The second argument only labels the benchmark, as in BM_Core/rm; the third is passed as the
// policy.
BENCHMARK_CAPTURE(BM_Core, rm, 'r');
BENCHMARK_CAPTURE(BM_Core, edf, 'e');
BENCHMARK_CAPTURE(BM_Core, llf, 'l');
BENCHMARK_CAPTURE(BM_Core, muf, 'm');
BENCHMARK_CAPTURE(BM_Collected, rm, 'r');
BENCHMARK_CAPTURE(BM_Collected, edf, 'e');
BENCHMARK_CAPTURE(BM_Collected, llf, 'l');
BENCHMARK_CAPTURE(BM_Collected, muf, 'm');
BENCHMARK_CAPTURE(BM_Report, rm, 'r');
BENCHMARK_CAPTURE(BM_Report, edf, 'e');
BENCHMARK_CAPTURE(BM_Report, llf, 'l');
BENCHMARK_CAPTURE(BM_Report, muf, 'm');

}  // namespace

BENCHMARK_MAIN();
