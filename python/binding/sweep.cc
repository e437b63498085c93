// A sweep over any utilisation points: each set made as tickplan-sweep
// makes the set of the same point and index, by the sweep's own runner,
// decided by the built-in tests on its threads without the interpreter's
// lock, then handed in order to the tests written in Python, under the
// lock, on the calling thread.
#include <pybind11/stl.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <thread>

#include "common.h"
#include "gen/options.h"
#include "sweep/per_set.h"
#include "sweep/plan.h"
#include "sweep/runner.h"

namespace tickplan::python {

namespace {

constexpr const char* PROGRAM = "tickplan.sweep";

// How often the calling thread, between its sets, takes the interpreter's
// lock to look for Ctrl-C and call `progress`.
constexpr auto SIGNAL_POLL = std::chrono::milliseconds(20);

// The sweep's watch on the interpreter from the calling thread: now and
// then, under the lock, it looks for Ctrl-C and calls `progress`. What
// either raises is kept and stops the sweep, since the runner's progress
// sink must not throw while other threads work.
struct python_watch {
  const py::object* progress = nullptr;
  uint64_t total = 0;
  std::atomic<bool> stop{false};
  std::exception_ptr error;
  std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();

  void operator()(uint64_t done) {
    auto now = std::chrono::steady_clock::now();
    if (now < next || stop.load()) return;
    next = now + SIGNAL_POLL;
    py::gil_scoped_acquire locked;
    try {
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
      if (!progress->is_none()) (*progress)(done, total);
    } catch (...) {
      error = std::current_exception();
      stop.store(true);
    }
  }
};

// A refused shape option; tickplan._core.OptionError, a ValueError, which
// the package says again in its own words.
class option_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The plan of the shape options given as tickplan-sweep's words; an
// option_error with the message for a bad one.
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
    throw option_error(e.what());
  }
  error_text err;
  if (!finish_shape_options(flags, plan.shape, PROGRAM, err.stream()) ||
      !seed_value(seed_text, plan.seed, PROGRAM, err.stream())) {
    throw option_error(err.text());
  }
  plan.sets = sets;
  return plan;
}

// The message without the program's name and the line end.
std::string without_program(std::string message) {
  std::string program = "tickplan-sweep: ";
  if (message.compare(0, program.size(), program) == 0)
    message.erase(0, program.size());
  if (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

// Appends each field of the row's per-set.csv line to its column.
void add_fields(const set_row& row, const py::list& columns) {
  std::string line = row_line(row);
  std::size_t start = 0;
  for (std::size_t k = 0;; ++k) {
    std::size_t comma = line.find(',', start);
    py::str field(line.data() + start,
                  (comma == std::string::npos ? line.size() : comma) - start);
    columns[k].cast<py::list>().append(std::move(field));
    if (comma == std::string::npos) return;
    start = comma + 1;
  }
}

// The sweep's results by column: one list per column of per-set.csv, its
// fields as text, then one per Python test, what it returned for each set
// (its core set handed to `wrap` first). The sweep's own runner makes the
// rows; the Python tests run in its sink, under the lock, while no other
// thread works.
py::list run_points(const std::vector<std::string>& shape,
                    std::vector<double> points, uint64_t sets, unsigned threads,
                    const py::list& tests, const py::object& wrap,
                    const py::object& progress) {
  sweep_plan plan = plan_of(shape, sets);
  // Each point as tickplan-sweep takes it, so that its sets are the ones
  // the command line makes at that value.
  for (double& point : points) point = rounded_point(point);
  python_watch watch;
  watch.progress = &progress;
  watch.total = sets * points.size();
  sweep_control control;
  control.threads = std::max(1u, threads);
  control.stop = &watch.stop;
  std::string names = column_line();
  std::size_t fields = 1 + std::count(names.begin(), names.end(), ',');
  py::list columns;
  for (std::size_t k = 0; k < fields + tests.size(); ++k)
    columns.append(py::list());
  bool keep_sets = !tests.empty();
  std::vector<set_row> made;
  auto sink = [&](const set_row& row, task_set* set) {
    if (!keep_sets) {
      made.push_back(row);
      return;
    }
    if (watch.stop.load()) return;
    py::gil_scoped_acquire locked;
    add_fields(row, columns);
    auto core = std::make_shared<core_set>(core_set{std::move(*set), "", ""});
    core->file_name = core->set.name;
    py::object wrapped = wrap(core);
    std::size_t k = fields;
    for (const py::handle test : tests)
      columns[k++].cast<py::list>().append(test(wrapped));
  };
  error_text err;
  try {
    py::gil_scoped_release unlocked;
    run_sweep_over(plan, points, keep_sets, decide_set, control, err.stream(),
                   sink, std::ref(watch));
  } catch (const sweep_fault& fault) {
    throw py::value_error(without_program(fault.message));
  }
  if (watch.error) std::rethrow_exception(watch.error);
  std::string warning = without_program(err.text());
  if (!warning.empty() &&
      PyErr_WarnEx(PyExc_RuntimeWarning, warning.c_str(), 1) != 0)
    throw py::error_already_set();
  for (const set_row& row : made) add_fields(row, columns);
  if (!progress.is_none()) progress(watch.total, watch.total);
  return columns;
}

}  // namespace

void bind_sweep(py::module_& m) {
  py::register_exception<option_error>(m, "OptionError", PyExc_ValueError);
  m.def(
      "sweep_columns", [] { return column_line(); },
      "The column line of per-set.csv.");
  m.def(
      "sweep_tests",
      [] {
        return std::vector<std::string>(TEST_NAMES.begin(), TEST_NAMES.end());
      },
      "The built-in tests' names, in the order of the columns.");
  m.def(
      "sweep_simulation_tests",
      [] {
        return std::vector<std::string>(TEST_NAMES.begin() + FIRST_SIMULATION,
                                        TEST_NAMES.end());
      },
      "The names of the built-in tests that are simulations, which may leave a set undecided.");
  m.def(
      "sweep_set_seed",
      [](uint64_t seed, double point, uint64_t index) {
        return sweep_set_seed(seed, point_key(rounded_point(point)), index);
      },
      py::arg("seed"), py::arg("point"), py::arg("index"),
      "The seed of set `index` at the utilisation `point` of a sweep with `seed`.");
  m.def("run_sweep", &run_points, py::arg("shape"), py::arg("points"),
        py::arg("sets"), py::arg("threads"), py::arg("tests"), py::arg("wrap"),
        py::arg("progress"));
  m.def("hardware_threads",
        [] { return std::max(1u, std::thread::hardware_concurrency()); });
}

}  // namespace tickplan::python
