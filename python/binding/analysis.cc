// The exact analysis of a set, as tickplan-analyze --json writes it.
#include "analysis/analysis.h"

#include "analysis/json_report.h"
#include "common.h"

namespace tickplan::python {

namespace {

using set_ptr = std::shared_ptr<core_set>;

py::str analysis_json(const set_ptr& set) {
  std::string text;
  {
    py::gil_scoped_release unlocked;
    text = json_report(set->set, analyze(set->set));
  }
  return text_of(text);
}

}  // namespace

void bind_analysis(py::module_& m) {
  m.def("analysis_json", &analysis_json, py::arg("task_set"),
        "The analysis as tickplan-analyze --json prints it.");
}

}  // namespace tickplan::python
