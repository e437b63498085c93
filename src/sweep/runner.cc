#include "sweep/runner.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "taskset/fail.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

// Sets per thread in one block: enough that threads seldom wait for the
// slowest set at a block's end, few enough to keep memory bounded.
constexpr uint64_t SETS_PER_THREAD = 256;

// One block of work shared by the threads: they claim positions until
// none is left, each writing only its own row.
struct block {
  const sweep_plan* plan = nullptr;
  const std::vector<double>* points = nullptr;
  set_decider decide = nullptr;
  const std::atomic<bool>* interrupt = nullptr;
  uint64_t first = 0;  ///< position in the shard of the block's first set
  std::vector<set_row> rows;
  std::vector<task_set> sets;  ///< beside the rows, when the sweep keeps them
  std::atomic<uint64_t> next{0};
  std::atomic<uint64_t> done{0};
  std::atomic<bool> stop{false};
  std::mutex fault_lock;
  std::exception_ptr fault;
  std::string fault_message;
};

// What a thread's fail path writes, kept apart so that only the first
// fault's message is printed, by the caller.
struct message_buffer {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&text, &size);
  ~message_buffer() {
    if (stream != nullptr) std::fclose(stream);
    std::free(text);
  }
  std::string taken() {
    if (stream == nullptr) return {};
    std::fflush(stream);
    std::string kept(text, size);
    std::rewind(stream);
    return kept;
  }
};

// Claims and decides sets of the block until none is left, one fails or
// the sweep is interrupted. `report` runs on the calling thread only.
void work(block& b, const progress_sink* report) {
  message_buffer messages;
  if (messages.stream == nullptr) {
    // Only memory can be short here; the caller ends with its message.
    std::lock_guard<std::mutex> hold(b.fault_lock);
    if (!b.fault) b.fault = std::make_exception_ptr(std::bad_alloc());
    b.stop.store(true);
    return;
  }
  begin_run({nullptr, messages.stream, nullptr});
  for (;;) {
    if (b.stop.load() || (b.interrupt != nullptr && b.interrupt->load()))
      return;
    uint64_t k = b.next.fetch_add(1);
    if (k >= b.rows.size()) return;
    try {
      b.rows[k] = make_row(*b.plan, *b.points, b.decide, b.first + k,
                           b.sets.empty() ? nullptr : &b.sets[k]);
    } catch (...) {
      std::lock_guard<std::mutex> hold(b.fault_lock);
      if (!b.fault) {
        b.fault = std::current_exception();
        b.fault_message = messages.taken();
      }
      b.stop.store(true);
      return;
    }
    b.done.fetch_add(1);
    if (report != nullptr && *report) (*report)(b.first + b.done.load());
  }
}

// Starts up to `wanted` helpers on the block; returns how many started.
unsigned start_helpers(block& b, unsigned wanted, int limit,
                       std::vector<std::thread>& helpers) {
  for (unsigned t = 0; t < wanted; ++t) {
    if (limit >= 0 && t >= static_cast<unsigned>(limit)) return t;
    try {
      helpers.emplace_back(work, std::ref(b), nullptr);
    } catch (const std::system_error&) {
      return t;
    }
  }
  return wanted;
}

// Throws the block's fault as a sweep_fault, the fail path's message with
// it; a sweep_fault goes on as it is.
[[noreturn]] void throw_fault(block& b) {
  try {
    std::rethrow_exception(b.fault);
  } catch (const run_exit& exit) {
    throw sweep_fault{exit.status, b.fault_message};
  }
}

}  // namespace

set_row make_row(const sweep_plan& plan, const std::vector<double>& points,
                 set_decider decide, uint64_t position, task_set* made_set) {
  uint64_t global = plan.shard.index + position * plan.shard.count;
  set_row row;
  row.point = global / plan.sets;
  row.index = global % plan.sets + 1;
  row.utilisation = points[row.point];
  gen_options options = sweep_set_options(plan, row.utilisation, row.index);
  row.seed = options.seed;
  row.n = options.n;
  gen_outcome made = generate_set(options);
  if (made.status != 0)
    throw sweep_fault{made.status, "tickplan-sweep: " + made.message + "\n"};
  row.redrawn = made.made.redrawn;
  row.verdict = decide(made.made.set);
  if (made_set != nullptr) *made_set = std::move(made.made.set);
  return row;
}

bool run_sweep(const sweep_plan& plan, set_decider decide,
               const sweep_control& control, std::FILE* err,
               const row_sink& sink, const progress_sink& progress) {
  return run_sweep_over(
      plan, sweep_points(plan), false, decide, control, err,
      [&](const set_row& row, task_set*) { sink(row); }, progress);
}

bool run_sweep_over(const sweep_plan& plan, const std::vector<double>& points,
                    bool keep_sets, set_decider decide,
                    const sweep_control& control, std::FILE* err,
                    const made_sink& sink, const progress_sink& progress) {
  uint64_t count = shard_sets(plan, points.size());
  unsigned threads = std::max(1u, control.threads);
  bool told = false;
  for (uint64_t first = control.start; first < count;) {
    block b;
    b.plan = &plan;
    b.points = &points;
    b.decide = decide;
    b.interrupt = control.stop;
    b.first = first;
    b.rows.resize(std::min<uint64_t>(SETS_PER_THREAD * threads, count - first));
    if (keep_sets) b.sets.resize(b.rows.size());
    std::vector<std::thread> helpers;
    unsigned wanted = static_cast<unsigned>(
        std::min<uint64_t>(threads - 1, b.rows.size() - 1));
    unsigned started = start_helpers(b, wanted, control.start_limit, helpers);
    if (started < wanted) {
      // Later blocks ask for no more than this one could have.
      threads = started + 1;
      if (!told)
        std::fprintf(
            err,
            "tickplan-sweep: only %u of %u threads could be started; going on with %u\n",
            started + 1, control.threads, started + 1);
      told = true;
    }
    work(b, &progress);
    for (std::thread& helper : helpers) helper.join();
    if (b.fault) throw_fault(b);
    // An interrupted block gives the rows that came before its first gap.
    uint64_t whole = 0;
    while (whole < b.rows.size() && whole < b.next.load() &&
           b.rows[whole].index != 0)
      ++whole;
    for (uint64_t k = 0; k < whole; ++k)
      sink(b.rows[k], keep_sets ? &b.sets[k] : nullptr);
    first += whole;
    if (whole < b.rows.size()) return false;
    if (progress) progress(first);
  }
  return true;
}

}  // namespace tickplan
