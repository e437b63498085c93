// A sweep over any utilisation points: each set made as tickplan-sweep
// makes the set of the same point and index, decided by the built-in tests
// on worker threads without the interpreter's lock, then handed in order
// to the tests written in Python, under the lock, on the calling thread.
#include <pybind11/stl.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

#include "common.h"
#include "gen/options.h"
#include "sweep/per_set.h"
#include "sweep/plan.h"
#include "sweep/runner.h"
#include "taskset/fail.h"
#include "taskset/run_state.h"

namespace tickplan::python {

namespace {

constexpr const char* PROGRAM = "tickplan.sweep";

// Sets per thread in one block, as tickplan-sweep takes them.
constexpr uint64_t SETS_PER_THREAD = 256;

// How often the calling thread looks for Ctrl-C while the workers run.
constexpr auto SIGNAL_POLL = std::chrono::milliseconds(20);

// One block of sets that the workers share: each claims the next position
// and writes only its own row and set.
struct block {
  const sweep_plan* plan = nullptr;
  const std::vector<double>* points = nullptr;
  std::FILE* err = nullptr;
  uint64_t first = 0;
  bool keep_sets = false;
  std::vector<set_row> rows;
  std::vector<task_set> sets;
  std::atomic<uint64_t> next{0};
  std::atomic<uint64_t> done{0};
  std::atomic<bool> stop{false};
  std::mutex fault_lock;
  std::exception_ptr fault;
};

void decide(block& b, uint64_t k) {
  b.rows[k] = make_row(*b.plan, *b.points, decide_set, b.first + k,
                       b.keep_sets ? &b.sets[k] : nullptr);
}

void work(block& b) {
  begin_run({nullptr, b.err, nullptr});
  while (!b.stop.load()) {
    uint64_t k = b.next.fetch_add(1);
    if (k >= b.rows.size()) return;
    try {
      decide(b, k);
    } catch (...) {
      std::lock_guard<std::mutex> hold(b.fault_lock);
      if (!b.fault) b.fault = std::current_exception();
      b.stop.store(true);
      return;
    }
    b.done.fetch_add(1);
  }
}

// The plan of the shape options given as tickplan-sweep's words; a
// ValueError with the message for a bad one.
sweep_plan plan_of(const std::vector<std::string>& words, uint64_t sets) {
  CLI::App app{"", PROGRAM};
  sweep_plan plan;
  shape_flags flags;
  std::string seed_text = "1";
  add_shape_options(app, plan.shape, flags);
  app.add_option("--seed", seed_text);
  std::vector<const char*> argv = {PROGRAM};
  for (const std::string& word : words) argv.push_back(word.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    throw py::value_error(e.what());
  }
  error_text err;
  if (!finish_shape_options(flags, plan.shape, PROGRAM, err.stream()) ||
      !seed_value(seed_text, plan.seed, PROGRAM, err.stream())) {
    std::string message = err.text();
    if (!message.empty() && message.back() == '\n') message.pop_back();
    throw py::value_error(message);
  }
  plan.sets = sets;
  return plan;
}

// Runs the block's workers without the lock, looking for Ctrl-C and asking
// `progress` between looks; a signal or a raising callback stops them.
void run_block(block& b, unsigned threads, uint64_t total,
               const py::object& progress) {
  std::vector<std::thread> workers;
  {
    py::gil_scoped_release unlocked;
    for (unsigned t = 0; t < threads && t < b.rows.size(); ++t)
      workers.emplace_back(work, std::ref(b));
  }
  auto join_all = [&] {
    py::gil_scoped_release unlocked;
    for (std::thread& w : workers) w.join();
  };
  try {
    for (;;) {
      bool finished;
      {
        py::gil_scoped_release unlocked;
        std::this_thread::sleep_for(SIGNAL_POLL);
        finished = b.done.load() == b.rows.size() || b.stop.load();
      }
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
      if (!progress.is_none()) progress(b.first + b.done.load(), total);
      if (finished) break;
    }
  } catch (...) {
    b.stop.store(true);
    join_all();
    throw;
  }
  join_all();
}

// The message without the program's name and the line end.
std::string without_program(std::string message) {
  std::string program = "tickplan-sweep: ";
  if (message.compare(0, program.size(), program) == 0)
    message.erase(0, program.size());
  if (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

// The fields of the row's per-set.csv line.
py::list row_fields(const set_row& row) {
  std::string line = row_line(row);
  py::list fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = line.find(',', start);
    fields.append(line.substr(start, comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// The sweep's rows as lists of per-set.csv's fields (text), each followed
// by what every Python test returned for the set (its core set handed to
// `wrap` first).
py::list run_points(const std::vector<std::string>& shape,
                    const std::vector<double>& points, uint64_t sets,
                    unsigned threads, const py::list& tests,
                    const py::object& wrap, const py::object& progress) {
  sweep_plan plan = plan_of(shape, sets);
  uint64_t total = sets * points.size();
  threads = std::max(1u, threads);
  uint64_t block_size = SETS_PER_THREAD * threads;
  error_text err;
  py::list rows;
  for (uint64_t first = 0; first < total; first += block_size) {
    block b;
    b.plan = &plan;
    b.points = &points;
    b.err = err.stream();
    b.first = first;
    b.keep_sets = !tests.empty();
    b.rows.resize(std::min(block_size, total - first));
    if (b.keep_sets) b.sets.resize(b.rows.size());
    run_block(b, threads, total, progress);
    if (b.fault) {
      try {
        std::rethrow_exception(b.fault);
      } catch (const sweep_fault& fault) {
        throw py::value_error(without_program(fault.message));
      } catch (const run_exit&) {
        std::string message = err.text();
        if (!message.empty() && message.back() == '\n') message.pop_back();
        throw py::value_error(message);
      }
    }
    for (std::size_t k = 0; k < b.rows.size(); ++k) {
      py::list fields = row_fields(b.rows[k]);
      if (b.keep_sets) {
        auto set =
            std::make_shared<core_set>(core_set{std::move(b.sets[k]), "", ""});
        set->file_name = set->set.name;
        py::object wrapped = wrap(set);
        for (const py::handle test : tests) fields.append(test(wrapped));
      }
      rows.append(std::move(fields));
    }
  }
  if (!progress.is_none()) progress(total, total);
  return rows;
}

}  // namespace

void bind_sweep(py::module_& m) {
  m.def(
      "sweep_columns", [] { return column_line(); },
      "The column line of per-set.csv.");
  m.def(
      "sweep_tests",
      [] {
        return std::vector<std::string>(TEST_NAMES.begin(), TEST_NAMES.end());
      },
      "The built-in tests' names, in the order of the columns.");
  m.def("sweep_set_seed", &sweep_set_seed, py::arg("seed"), py::arg("point"),
        py::arg("index"));
  m.def("run_sweep", &run_points, py::arg("shape"), py::arg("points"),
        py::arg("sets"), py::arg("threads"), py::arg("tests"), py::arg("wrap"),
        py::arg("progress"));
  m.def("hardware_threads",
        [] { return std::max(1u, std::thread::hardware_concurrency()); });
}

}  // namespace tickplan::python
