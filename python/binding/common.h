// What the parts of the extension share: the core's objects as Python sees
// them, captured error text, and the passage of text between the core's
// bytes and Python's strings.
#ifndef TICKPLAN_PYTHON_COMMON_H_
#define TICKPLAN_PYTHON_COMMON_H_

#include <pybind11/pybind11.h>

#include <cstdio>
#include <memory>
#include <string>

#include "driver/simulate.h"
#include "taskset/task_set.h"

namespace tickplan::python {

namespace py = pybind11;

/// A checked task set, the name its messages give its file, and the
/// file's exact text when it came from one.
struct core_set {
  task_set set;
  std::string file_name;
  std::string source;  ///< empty for a set built in code
};

/// A run of a set under one policy, and the set it ran.
struct core_run {
  std::shared_ptr<core_set> set;
  run_result result;
};

/// An error stream kept in memory for one call.
class error_text {
 public:
  error_text();
  ~error_text();
  error_text(const error_text&) = delete;
  error_text& operator=(const error_text&) = delete;
  /// The stream to hand to the core.
  std::FILE* stream() { return stream_; }
  /// Everything written to it so far.
  std::string text();

 private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_ = nullptr;
};

/// The bytes as a Python string: UTF-8, with any other byte kept as a lone
/// surrogate, so that encoding it back with "surrogateescape" gives them.
py::str text_of(const std::string& bytes);

/// The string's bytes, encoded the same way.
std::string bytes_of(const py::str& text);

/// Raises tickplan.TaskSetError with the message.
[[noreturn]] void raise_task_set_error(const std::string& message);

/// Registers each part's classes and functions.
void bind_sets(py::module_& m);
void bind_runs(py::module_& m);
void bind_analysis(py::module_& m);
void bind_generator(py::module_& m);
void bind_sweep(py::module_& m);
void bind_models(py::module_& m);

}  // namespace tickplan::python

#endif  // TICKPLAN_PYTHON_COMMON_H_
