// Task sets from a file, from text and from code, each checked by the
// reader's rules, and the text of a file that holds one.
#include <pybind11/stl.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "common.h"
#include "gen/writer.h"
#include "taskset/fail.h"
#include "taskset/loader.h"
#include "taskset/run_state.h"

namespace tickplan::python {

namespace {

using set_ptr = std::shared_ptr<core_set>;

// The set that `read` returns, or TaskSetError with the message the read
// wrote on its error stream.
template <typename Read>
task_set checked(Read read) {
  error_text err;
  std::string message;
  {
    py::gil_scoped_release unlocked;
    try {
      return read(err.stream());
    } catch (const run_exit&) {
      message = err.text();
    } catch (const std::bad_alloc&) {
      message = OUT_OF_MEMORY;
    }
  }
  raise_task_set_error(message);
}

// The whole file, or empty when it cannot be read (the reader then says
// why, as tickplan does).
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

set_ptr read_path(const std::string& path) {
  task_set set =
      checked([&](std::FILE* err) { return read_task_set(path.c_str(), err); });
  return std::make_shared<core_set>(
      core_set{std::move(set), path, file_bytes(path)});
}

// Reads the text as a file of that name would be read. The stream must
// not be empty for fmemopen, so an empty text has a byte beyond its end.
task_set read_text(const std::string& text, const std::string& name) {
  std::string room = text + " ";
  return checked([&](std::FILE* err) -> task_set {
    std::FILE* in = fmemopen(room.data(), text.size(), "r");
    if (in == nullptr) throw std::bad_alloc();
    return read_task_stream(in, name.c_str(), err);
  });
}

set_ptr parse_text(const py::object& text, const std::string& name) {
  std::string bytes = py::isinstance<py::bytes>(text)
                          ? std::string(py::bytes(text))
                          : bytes_of(text);
  task_set set = read_text(bytes, name);
  return std::make_shared<core_set>(core_set{std::move(set), name, bytes});
}

bool same_set(const task_set& a, const task_set& b) {
  if (a.name != b.name || a.max_time != b.max_time ||
      a.tasks.size() != b.tasks.size())
    return false;
  for (std::size_t i = 0; i < a.tasks.size(); ++i) {
    const task_entry& x = a.tasks[i];
    const task_entry& y = b.tasks[i];
    if (x.name != y.name || x.critical != y.critical || x.period != y.period ||
        x.exec_time != y.exec_time)
      return false;
  }
  return true;
}

// A set built from its parts: the reader's checks of a file's values, then
// its file's text read back, which must give the same set, so that
// `text()` is always a file tickplan takes for this set.
set_ptr build_set(
    const py::str& name, int16_t max_time,
    const std::vector<std::tuple<py::str, int16_t, int16_t, bool>>& tasks,
    const std::string& file_name) {
  task_set set;
  set.name = bytes_of(name);
  set.max_time = max_time;
  for (const auto& [task_name, period, exec_time, high] : tasks) {
    set.tasks.push_back({bytes_of(task_name), high, period, exec_time});
  }
  checked([&](std::FILE* err) {
    begin_run({nullptr, err, nullptr});
    install_task_set(set);
    check_loaded_set();
    return set;
  });
  std::string text = task_set_text(set, "");
  error_text ignored;
  bool same = false;
  try {
    std::string room = text + " ";
    std::FILE* in = fmemopen(room.data(), text.size(), "r");
    if (in == nullptr) throw std::bad_alloc();
    same = same_set(read_task_stream(in, file_name.c_str(), ignored.stream()),
                    set);
  } catch (const run_exit&) {
  }
  if (!same)
    throw py::value_error(
        "a name holds what a task-set file cannot: a line break, a comma in a task name, or blanks where the reader drops them");
  return std::make_shared<core_set>(core_set{std::move(set), file_name, ""});
}

// The file's exact text for a set that came from one, else the text of a
// file that holds it.
py::str set_text(const core_set& s) {
  return text_of(s.source.empty() ? task_set_text(s.set, "") : s.source);
}

py::list task_rows(const core_set& s) {
  py::list rows;
  for (const task_entry& t : s.set.tasks) {
    rows.append(
        py::make_tuple(text_of(t.name), t.period, t.exec_time, t.critical));
  }
  return rows;
}

}  // namespace

void bind_sets(py::module_& m) {
  py::class_<core_set, set_ptr>(m, "CoreSet",
                                "A checked task set held by the core.")
      .def_property_readonly(
          "name", [](const core_set& s) { return text_of(s.set.name); })
      .def_property_readonly("max_time",
                             [](const core_set& s) { return s.set.max_time; })
      .def_property_readonly("file_name",
                             [](const core_set& s) { return s.file_name; })
      .def("tasks", &task_rows,
           "(name, period, exec_time, high) of each task, in file order.")
      .def("text", &set_text,
           "The text of a task-set file that holds the set.");
  m.def("read", &read_path, py::arg("path"),
        "Reads and checks a task-set file.");
  m.def("parse", &parse_text, py::arg("text"), py::arg("name"),
        "Reads and checks the text of a task-set file named `name`.");
  m.def("build", &build_set, py::arg("name"), py::arg("max_time"),
        py::arg("tasks"), py::arg("file_name"),
        "Checks a set built from its parts.");
}

}  // namespace tickplan::python
