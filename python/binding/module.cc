// The extension module tickplan._core; the package tickplan wraps it.
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

#include "common.h"
#include "taskset/fail.h"

namespace tickplan::python {

namespace {

// The Python class of refused task sets; set when the module loads.
PyObject* task_set_error = nullptr;

}  // namespace

error_text::error_text() {
  // The stream keeps the addresses of both members and updates them on a flush or close, so the
  // object must stay where it is.
  stream_ = open_memstream(&buffer_, &size_);
  if (stream_ == nullptr) throw std::bad_alloc();
}

error_text::~error_text() {
  // Closing comes first because it may still write to the buffer, which is then the caller's to
  // free.
  std::fclose(stream_);
  std::free(buffer_);
}

std::string error_text::text() {
  // Without the flush, buffer_ and size_ could lag behind what was written. The stream stays open
  // for more.
  std::fflush(stream_);
  return std::string(buffer_, size_);
}

py::str text_of(const std::string& bytes) {
  // A stray byte 0xFF becomes U+DCFF, which bytes_of turns back into 0xFF.
  PyObject* text = PyUnicode_DecodeUTF8(
      bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
  if (text == nullptr) throw py::error_already_set();
  // The decoder returned a new reference; stealing it avoids a leak.
  return py::reinterpret_steal<py::str>(text);
}

std::string bytes_of(const py::str& text) {
  PyObject* bytes =
      PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
  if (bytes == nullptr) throw py::error_already_set();
  auto owned = py::reinterpret_steal<py::bytes>(bytes);
  return std::string(owned);
}

namespace {

// The core's own memory failures (the reader's, the list pool's) end the
// call as any failed allocation does, as MemoryError.
[[noreturn]] void throw_out_of_memory() {
  throw std::bad_alloc();
}

// Keeps the MemoryError that Python raised where pybind11 reports the
// object it could not make as a RuntimeError ("Could not allocate ...").
void keep_memory_error(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::runtime_error&) {
    if (PyErr_Occurred() != nullptr &&
        PyErr_ExceptionMatches(PyExc_MemoryError) != 0)
      return;
    throw;
  }
}

}  // namespace

void raise_task_set_error(const std::string& message) {
  // Needs the interpreter's lock, so callers leave their unlocked block first.
  PyErr_SetObject(task_set_error, text_of(message).ptr());
  throw py::error_already_set();
}

}  // namespace tickplan::python

PYBIND11_MODULE(_core, m) {
  using namespace tickplan::python;
  m.doc() =
      "The compiled core of tickplan; use the package tickplan, which wraps it.";
  static py::exception<std::runtime_error> error(m, "TaskSetError",
                                                 PyExc_ValueError);
  error.doc() =
      "A task set that tickplan refuses; its message is tickplan's, byte for byte.";
  task_set_error = error.ptr();
  tickplan::set_out_of_memory_handler(throw_out_of_memory);
  py::register_exception_translator(keep_memory_error);
  m.attr("version") = TICKPLAN_VERSION;
  bind_sets(m);
  bind_runs(m);
  bind_analysis(m);
  bind_generator(m);
  bind_sweep(m);
  bind_models(m);
}
