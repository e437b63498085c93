#include "sweep/runner.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "taskset/fail.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

// Sets per thread in one block: enough that threads seldom wait for the
// slowest set at a block's end, few enough to keep memory bounded.
constexpr uint64_t SETS_PER_THREAD = 256;

// A set that could not be made: its reason, said once by the thread that
// runs the sweep, however many threads met one.
struct unmade_set {
  std::string message;
};

// One block of work shared by the threads: they claim positions until
// none is left, each writing only its own row.
struct block {
  const sweep_plan* plan = nullptr;
  const std::vector<double>* points = nullptr;
  set_decider decide = nullptr;
  std::FILE* err = nullptr;
  uint64_t first = 0;  ///< position in the shard of the block's first set
  std::vector<set_row> rows;
  std::atomic<uint64_t> next{0};
  std::atomic<uint64_t> done{0};
  std::atomic<bool> stop{false};
  std::mutex fault_lock;
  std::exception_ptr fault;
};

// The row of the set at `position` in the shard, decided.
set_row make_row(const sweep_plan& plan, const std::vector<double>& points,
                 set_decider decide, uint64_t position) {
  uint64_t global = plan.shard.index + position * plan.shard.count;
  set_row row;
  row.point = global / plan.sets;
  row.index = global % plan.sets + 1;
  row.utilisation = points[row.point];
  gen_options options = sweep_set_options(plan, row.utilisation, row.point, row.index);
  row.seed = options.seed;
  row.n = options.n;
  gen_outcome made = generate_set(options);
  if (made.status != 0) throw unmade_set{made.message};
  row.verdict = decide(made.made.set);
  return row;
}

// Claims and decides sets of the block until none is left or one fails.
// `report` runs on the calling thread only.
void work(block& b, const progress_sink* report) {
  begin_run({nullptr, b.err, nullptr});
  for (;;) {
    if (b.stop.load()) return;
    uint64_t k = b.next.fetch_add(1);
    if (k >= b.rows.size()) return;
    try {
      b.rows[k] = make_row(*b.plan, *b.points, b.decide, b.first + k);
    } catch (...) {
      std::lock_guard<std::mutex> hold(b.fault_lock);
      if (!b.fault) b.fault = std::current_exception();
      b.stop.store(true);
      return;
    }
    b.done.fetch_add(1);
    if (report != nullptr && *report) (*report)(b.first + b.done.load());
  }
}

// Rethrows the first fault of a block, a set that could not be made as
// run_exit after its message.
[[noreturn]] void say_fault(std::exception_ptr fault, std::FILE* err) {
  try {
    std::rethrow_exception(fault);
  } catch (const unmade_set& unmade) {
    std::fprintf(err, "tickplan-sweep: %s\n", unmade.message.c_str());
    throw run_exit{FAILURE_STATUS};
  }
}

}  // namespace

void run_sweep(const sweep_plan& plan, set_decider decide, unsigned threads,
               std::FILE* err, const row_sink& sink, const progress_sink& progress) {
  std::vector<double> points = sweep_points(plan);
  uint64_t count = shard_sets(plan, points.size());
  threads = std::max(1u, threads);
  uint64_t block_size = SETS_PER_THREAD * threads;
  for (uint64_t first = 0; first < count; first += block_size) {
    block b;
    b.plan = &plan;
    b.points = &points;
    b.decide = decide;
    b.err = err;
    b.first = first;
    b.rows.resize(std::min(block_size, count - first));
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads && t < b.rows.size(); ++t) {
      helpers.emplace_back(work, std::ref(b), nullptr);
    }
    work(b, &progress);
    for (std::thread& helper : helpers) helper.join();
    if (b.fault) say_fault(b.fault, err);
    for (const set_row& row : b.rows) sink(row);
    if (progress) progress(first + b.rows.size());
  }
}

}  // namespace tickplan
