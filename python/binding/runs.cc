// Runs of a set under a policy: the result as data, its jobs and events as
// rows or as columns, its picture, and tickplan's printed report.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "common.h"
#include "driver/run.h"
#include "taskset/fail.h"
#include "trace/columns.h"
#include "trace/svg.h"

namespace tickplan::python {

namespace {

using set_ptr = std::shared_ptr<core_set>;
using run_ptr = std::shared_ptr<core_run>;

// A tick, or None for one that does not apply.
py::object tick_or_none(int tick) {
  return tick < 0 ? py::none() : py::object(py::int_(tick));
}

// The run, collected in full; TaskSetError if the core refuses the set.
run_ptr simulate_set(const set_ptr& set, char letter) {
  auto run = std::make_shared<core_run>();
  run->set = set;
  error_text err;
  std::string message;
  {
    py::gil_scoped_release unlocked;
    sim_options options;
    options.err = err.stream();
    try {
      run->result = simulate(set->set, letter, options);
      return run;
    } catch (const run_exit&) {
      message = err.text();
    }
  }
  raise_task_set_error(message);
}

// One tuple per job, the fields of tickplan-trace's CSV columns.
py::list job_rows(const core_run& r) {
  std::vector<py::str> names;
  for (const task_spec& t : r.set->set.tasks) names.push_back(text_of(t.name));
  py::list rows;
  for (const job& j : r.result.jobs) {
    std::size_t k = static_cast<std::size_t>(j.task - 'a');
    rows.append(py::make_tuple(
        std::string(1, j.task), names[k], j.instance, j.release, j.deadline,
        tick_or_none(j.start), tick_or_none(j.finish),
        j.finish < 0 ? py::none() : py::object(py::int_(j.finish - j.release)),
        j.executed, j.preemptions, outcome_name(j.outcome),
        tick_or_none(j.lost_at)));
  }
  return rows;
}

// An array of one field of every job.
template <typename Field>
py::array_t<int32_t> job_column(const core_run& r, Field field) {
  py::array_t<int32_t> column(static_cast<py::ssize_t>(r.result.jobs.size()));
  int32_t* out = column.mutable_data();
  for (const job& j : r.result.jobs) *out++ = field(j);
  return column;
}

// The jobs as arrays by column name: the task as its index in file order,
// the outcome as its index in met, missed, pending, ticks that do not
// apply as -1.
py::dict job_columns(const core_run& r) {
  py::dict columns;
  columns["task"] = job_column(r, [](const job& j) { return j.task - 'a'; });
  columns["instance"] = job_column(r, [](const job& j) { return j.instance; });
  columns["release"] = job_column(r, [](const job& j) { return j.release; });
  columns["deadline"] = job_column(r, [](const job& j) { return j.deadline; });
  columns["start"] = job_column(r, [](const job& j) { return j.start; });
  columns["finish"] = job_column(r, [](const job& j) { return j.finish; });
  columns["response"] = job_column(
      r, [](const job& j) { return j.finish < 0 ? -1 : j.finish - j.release; });
  columns["executed"] = job_column(r, [](const job& j) { return j.executed; });
  columns["preemptions"] =
      job_column(r, [](const job& j) { return j.preemptions; });
  columns["outcome"] =
      job_column(r, [](const job& j) { return static_cast<int>(j.outcome); });
  columns["lost_at"] = job_column(r, [](const job& j) { return j.lost_at; });
  return columns;
}

const char* kind_name(event_kind kind) {
  switch (kind) {
    case event_kind::release:
      return "release";
    case event_kind::completion:
      return "completion";
    case event_kind::failure:
      return "failure";
    case event_kind::lost:
      return "lost";
  }
  return "";
}

py::list event_rows(const core_run& r) {
  py::list rows;
  for (const run_event& e : r.result.events) {
    rows.append(py::make_tuple(e.tick, kind_name(e.kind),
                               std::string(1, e.task), e.instance, e.deadline));
  }
  return rows;
}

py::str run_picture(const core_run& r, int from, int to, int width) {
  svg_view view{from, std::min<int>(to, r.set->set.max_time), width};
  std::string picture;
  {
    py::gil_scoped_release unlocked;
    picture = run_svg(r.set->set, r.result, view);
  }
  return text_of(picture);
}

// What `tickplan -POLICY FILE` prints for the set with `typed` on its
// standard input; TaskSetError with its message if it fails.
py::str printed_report(const set_ptr& set, char letter,
                       const std::string& typed) {
  error_text out, err;
  std::string answer = typed + " ";  // fmemopen needs a byte of room
  std::FILE* in = fmemopen(answer.data(), typed.size(), "r");
  if (in == nullptr) throw std::bad_alloc();
  int status;
  {
    py::gil_scoped_release unlocked;
    status = run_program_on_set(set->set, set->file_name.c_str(), letter,
                                {out.stream(), err.stream(), in});
  }
  std::fclose(in);
  if (status != 0) raise_task_set_error(err.text());
  return text_of(out.text());
}

}  // namespace

void bind_runs(py::module_& m) {
  py::class_<core_run, run_ptr>(m, "CoreRun", "A run held by the core.")
      .def_property_readonly(
          "policy",
          [](const core_run& r) { return std::string(1, r.result.policy); })
      .def_property_readonly(
          "timeline", [](const core_run& r) { return r.result.timeline; })
      .def_property_readonly(
          "context_switches",
          [](const core_run& r) { return r.result.ctx_switches; })
      .def_property_readonly(
          "failures", [](const core_run& r) { return r.result.failures; })
      .def_property_readonly("lost",
                             [](const core_run& r) { return r.result.lost; })
      .def_property_readonly(
          "critical_set",
          [](const core_run& r) { return r.result.critical_set; })
      .def_property_readonly(
          "rejected", [](const core_run& r) { return r.result.rejected; })
      .def_property_readonly(
          "job_count", [](const core_run& r) { return r.result.jobs.size(); })
      .def("job_rows", &job_rows)
      .def("job_columns", &job_columns)
      .def("event_rows", &event_rows)
      .def("svg", &run_picture, py::arg("start"), py::arg("end"),
           py::arg("width"));
  m.def("simulate", &simulate_set, py::arg("task_set"), py::arg("policy"));
  m.def("report", &printed_report, py::arg("task_set"), py::arg("policy"),
        py::arg("typed"));
}

}  // namespace tickplan::python
