// Models: a model file read or checked, a task set as its model, and a
// model's run on the engine as the documents tickplan-trace writes.
#include <pybind11/stl.h>

#include <stdexcept>
#include <string>

#include "common.h"
#include "engine/engine.h"
#include "model/from_task_set.h"
#include "model/reader.h"
#include "model/writer.h"
#include "modelanalysis/model_json.h"
#include "modelanalysis/model_verdicts.h"
#include "trace/model_outputs.h"
#include "trace/sink.h"

namespace tickplan::python {

namespace {

// The Python class of refused models; set when the module loads.
PyObject* model_error_class = nullptr;

[[noreturn]] void raise_model_error(const std::string& message) {
  PyErr_SetObject(model_error_class, text_of(message).ptr());
  throw py::error_already_set();
}

// The model as the JSON of a model file, or ModelError for one that no
// model file can hold.
py::str model_json(const model& m) {
  if (std::string why = unwritable_reason(m); !why.empty())
    raise_model_error(why + ", which a model file does not allow");
  return text_of(write_model(m, model_format::json));
}

model parsed(const std::string& text, const std::string& name,
             const std::string& format) {
  try {
    return parse_model(
        text, name, format == "json" ? model_format::json : model_format::toml);
  } catch (const model_error& e) {
    raise_model_error(e.what());
  }
}

// The document of the model's run under the policy, in the format of
// tickplan-trace: svg, csv, json or text.
py::str run_document(const std::string& json_text, const std::string& policy,
                     bool non_preemptive, const std::string& format,
                     int64_t from, int64_t to, int width) {
  model m = parsed(json_text, "model", "json");
  engine_options what;
  what.policy = *policy_of_name(policy);
  what.non_preemptive = non_preemptive;
  what.jobs = format != "text";
  what.events = format == "json";
  what.slices = format == "svg";
  std::string text;
  {
    py::gil_scoped_release unlocked;
    engine_result result = run_model(m, what);
    model_run run{&m, m.name, what.policy, m.preemptive && !non_preemptive,
                  &result};
    text_sink sink;
    if (format == "csv") {
      write_model_csv(run, sink);
    } else if (format == "json") {
      write_model_json(run, sink);
    } else if (format == "text") {
      write_model_text(run, sink);
    } else {
      model_view view;
      view.from = from;
      view.to = to < 0 ? m.horizon : std::min(to, m.horizon);
      view.width = width;
      write_model_svg(run, view, sink);
    }
    text = sink.take();
  }
  return text_of(text);
}

}  // namespace

void bind_models(py::module_& m) {
  static py::exception<std::runtime_error> error(m, "ModelError",
                                                 PyExc_ValueError);
  error.doc() =
      "A model that the model reader refuses; its message names the place and the key.";
  model_error_class = error.ptr();
  m.def("model_read", [](const std::string& path) {
    try {
      return model_json(read_model_file(path));
    } catch (const model_error& e) {
      raise_model_error(e.what());
    }
  });
  m.def("model_parse", [](const std::string& text, const std::string& name,
                          const std::string& format) {
    return model_json(parsed(text, name, format));
  });
  // A model built from Python's keys: its errors name the key alone,
  // since the place is one in a text the module made, not the caller's.
  m.def("model_of_keys", [](const std::string& json_text) {
    try {
      return model_json(parse_model(json_text, "model", model_format::json));
    } catch (const model_error& e) {
      raise_model_error(e.key().empty() ? e.message()
                                        : e.key() + ": " + e.message());
    }
  });
  m.def("model_toml", [](const std::string& json_text) {
    return text_of(
        write_model(parsed(json_text, "model", "json"), model_format::toml));
  });
  m.def("model_of_set", [](const std::shared_ptr<core_set>& set) {
    model mm = model_from_task_set(set->set);
    if (mm.name.empty()) mm.name = "model";
    return model_json(mm);
  });
  m.def("model_run", run_document);
  m.def(
      "model_analysis", [](const std::string& json_text, bool non_preemptive) {
        model mm = parsed(json_text, "model", "json");
        std::string text;
        {
          py::gil_scoped_release unlocked;
          text = ::tickplan::model_json(mm, analyze_model(mm, non_preemptive));
        }
        return text_of(text);
      });
}

}  // namespace tickplan::python
