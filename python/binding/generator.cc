// tickplan-gen run in this process on a command line built by the package.
#include <pybind11/stl.h>

#include "common.h"
#include "gen/program.h"

namespace tickplan::python {

namespace {

// tickplan-gen's exit status, standard output and standard error for the
// arguments after the program name.
py::tuple run_generator(std::vector<std::string> args) {
  args.insert(args.begin(), "tickplan-gen");
  std::vector<char*> argv;
  for (std::string& word : args) argv.push_back(word.data());
  argv.push_back(nullptr);
  error_text out, err;
  int status;
  {
    py::gil_scoped_release unlocked;
    // Not gen_program: its memory rule would end the interpreter.
    status = gen_command(static_cast<int>(args.size()), argv.data(),
                         out.stream(), err.stream());
  }
  return py::make_tuple(status, py::bytes(out.text()), text_of(err.text()));
}

}  // namespace

void bind_generator(py::module_& m) {
  m.def("run_generator", &run_generator, py::arg("args"),
        "Runs tickplan-gen; returns (status, output bytes, error text).");
}

}  // namespace tickplan::python
