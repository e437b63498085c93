// Runs of a set under a policy: the result as data, its jobs and events as
// rows or as columns, its picture, and tickplan's printed report.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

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

// The name Python knows a field's kind by.
const char* kind_word(field_kind kind) {
  switch (kind) {
    case field_kind::letter:
      return "letter";
    case field_kind::name:
      return "name";
    case field_kind::number:
      return "number";
    case field_kind::tick:
      return "tick";
    case field_kind::outcome:
      break;
  }
  return "outcome";
}

// The job fields as (name, kind) pairs, in the order of the CSV columns.
py::list job_fields() {
  py::list fields;
  for (const job_field& field : JOB_FIELDS)
    fields.append(py::make_tuple(field.name, kind_word(field.kind)));
  return fields;
}

// The category of every value of an outcome or a task letter, and of a
// task's name: its distinct names in order of first use, and each task's
// position among them.
struct categories {
  py::list letters, names, outcomes;
  std::vector<int8_t> name_of_task;
};

// The set's categories, built once for a run's rows or columns.
categories categories_of(const task_set& set) {
  categories c;
  std::vector<std::string> distinct;
  for (std::size_t k = 0; k < set.tasks.size(); ++k) {
    const task_entry& t = set.tasks[k];
    c.letters.append(std::string(1, task_letter(k)));
    auto at = std::find(distinct.begin(), distinct.end(), t.name);
    if (at == distinct.end()) {
      c.names.append(text_of(t.name));
      at = distinct.insert(distinct.end(), t.name);
    }
    c.name_of_task.push_back(static_cast<int8_t>(at - distinct.begin()));
  }
  for (job_outcome o :
       {job_outcome::met, job_outcome::missed, job_outcome::pending})
    c.outcomes.append(outcome_name(o));
  return c;
}

// One tuple per job, its fields in the order of the CSV columns.
py::list job_rows(const core_run& r) {
  categories c = categories_of(r.set->set);
  std::vector<py::object> names;
  for (int8_t k : c.name_of_task) names.push_back(c.names[k]);
  py::list rows;
  for (const job& j : r.result.jobs) {
    py::tuple row(JOB_FIELDS.size());
    std::size_t at = 0;
    for (const job_field& field : JOB_FIELDS) {
      py::object value;
      switch (field.kind) {
        case field_kind::letter:
          value = c.letters[j.task - 'a'];
          break;
        case field_kind::name:
          value = names[j.task - 'a'];
          break;
        case field_kind::number:
          value = py::int_(field.value(j));
          break;
        case field_kind::tick:
          value = tick_or_none(field.value(j));
          break;
        case field_kind::outcome:
          value = c.outcomes[static_cast<std::size_t>(j.outcome)];
          break;
      }
      row[at++] = std::move(value);
    }
    rows.append(std::move(row));
  }
  return rows;
}

// An array of every job's value under `of`.
template <typename T, typename Of>
py::array_t<T> job_array(const core_run& r, Of of) {
  py::array_t<T> column(static_cast<py::ssize_t>(r.result.jobs.size()));
  T* out = column.mutable_data();
  for (const job& j : r.result.jobs) *out++ = static_cast<T>(of(j));
  return column;
}

// Where the ticks do not apply.
py::array_t<bool> missing(const py::array_t<int32_t>& ticks) {
  py::array_t<bool> mask(ticks.size());
  const int32_t* tick = ticks.data();
  bool* out = mask.mutable_data();
  for (py::ssize_t k = 0; k < ticks.size(); ++k) out[k] = tick[k] < 0;
  return mask;
}

// The column of field K as a (name, kind, values, extra) tuple: a letter,
// name or outcome as int8 codes into `extra`, its categories; a number as
// int32 values, `extra` None; a tick as int32 values and `extra` the mask
// of the jobs where it does not apply. K is a constant, so that the field's
// reading is inlined in the loop over the jobs.
template <std::size_t K>
py::tuple job_column(const core_run& r, const categories& c) {
  constexpr job_field field = JOB_FIELDS[K];
  py::object values, extra = py::none();
  // Chosen when compiled: only the number and tick fields have a reading.
  if constexpr (field.kind == field_kind::letter) {
    values = job_array<int8_t>(r, [](const job& j) { return j.task - 'a'; });
    extra = c.letters;
  } else if constexpr (field.kind == field_kind::name) {
    values = job_array<int8_t>(
        r, [&](const job& j) { return c.name_of_task[j.task - 'a']; });
    extra = c.names;
  } else if constexpr (field.kind == field_kind::outcome) {
    values = job_array<int8_t>(r, [](const job& j) { return j.outcome; });
    extra = c.outcomes;
  } else {
    values = job_array<int32_t>(
        r, [](const job& j) { return JOB_FIELDS[K].value(j); });
    if constexpr (field.kind == field_kind::tick)
      extra = missing(values.cast<py::array_t<int32_t>>());
  }
  return py::make_tuple(field.name, kind_word(field.kind), values, extra);
}

// The jobs by column, one tuple per field in the order of the CSV columns,
// ready for pandas without a copy.
py::list job_columns(const core_run& r) {
  categories c = categories_of(r.set->set);
  py::list columns;
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    (columns.append(job_column<K>(r, c)), ...);
  }
  (std::make_index_sequence<JOB_FIELDS.size()>{});
  return columns;
}

// The word that Event.kind holds for the kind, as the Python package
// documents them; the switch names every kind so that a new one is a
// compiler warning here; the "" after it only answers a value that is no
// kind.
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

// One (tick, kind, task, instance, deadline) tuple per event, in the
// order the run produced them.
py::list event_rows(const core_run& r) {
  py::list rows;
  for (const run_event& e : r.result.events) {
    rows.append(py::make_tuple(e.tick, kind_name(e.kind),
                               std::string(1, e.task), e.instance, e.deadline));
  }
  return rows;
}

// The run's SVG between the ticks at the width, as tickplan-trace draws it;
// the end is cut to MAXTIME, and the drawing runs without the GIL.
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

// The version of the run's state below; a state of another is refused.
constexpr int STATE_VERSION = 1;

// Appends the numbers as 16-bit little-endian words.
void put_words(std::string& bytes, std::initializer_list<int> numbers) {
  for (int n : numbers) {
    auto word = static_cast<uint16_t>(n);
    bytes.push_back(static_cast<char>(word & 0xff));
    bytes.push_back(static_cast<char>(word >> 8));
  }
}

// The 16-bit word at `at` of the bytes, as put_words wrote it.
int16_t word_at(const std::string& bytes, std::size_t at) {
  auto low = static_cast<unsigned char>(bytes[at]);
  auto high = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

constexpr std::size_t JOB_WORDS = 10, EVENT_WORDS = 5;

// The run's data as plain values (for pickle and copy): the version, the
// policy, the timeline, the jobs and the events packed as 16-bit words,
// then the counts, the verdict and MUF's sets.
py::tuple run_state(const core_run& r) {
  const run_result& x = r.result;
  std::string jobs, events;
  for (const job& j : x.jobs)
    put_words(jobs, {j.task, j.instance, j.release, j.deadline, j.start,
                     j.finish, j.executed, j.preemptions,
                     static_cast<int>(j.outcome), j.lost_at});
  for (const run_event& e : x.events)
    put_words(events, {e.tick, static_cast<int>(e.kind), e.task, e.instance,
                       e.deadline});
  return py::make_tuple(STATE_VERSION, std::string(1, x.policy),
                        py::bytes(x.timeline), py::bytes(jobs),
                        py::bytes(events), x.ctx_switches, x.failures, x.lost,
                        static_cast<int>(x.verdict), x.critical_set, x.rejected,
                        x.critical_faults, x.stopped_at);
}

// A run of the set rebuilt from run_state(); ValueError for a state that
// no run of this set has (another version, a letter or kind out of range).
run_ptr restored_run(const set_ptr& set, const py::tuple& state) {
  if (state.size() != 13 || state[0].cast<int>() != STATE_VERSION)
    throw py::value_error("not the state of a tickplan run of this version");
  auto run = std::make_shared<core_run>();
  run->set = set;
  run_result& x = run->result;
  auto policy = state[1].cast<std::string>();
  auto jobs = state[3].cast<std::string>();
  auto events = state[4].cast<std::string>();
  auto verdict = state[8].cast<int>();
  char last = static_cast<char>('a' + set->set.tasks.size() - 1);
  auto letter_ok = [&](int task) { return task >= 'a' && task <= last; };
  bool ok =
      policy.size() == 1 &&
      std::string_view("relm").find(policy[0]) != std::string_view::npos &&
      jobs.size() % (2 * JOB_WORDS) == 0 &&
      events.size() % (2 * EVENT_WORDS) == 0 && verdict >= 0 &&
      verdict <= static_cast<int>(schedulability::is_not);
  for (std::size_t at = 0; ok && at < jobs.size(); at += 2 * JOB_WORDS) {
    auto w = [&](std::size_t k) { return word_at(jobs, at + 2 * k); };
    int outcome = w(8);
    ok = letter_ok(w(0)) && outcome >= 0 &&
         outcome <= static_cast<int>(job_outcome::pending);
    x.jobs.push_back({static_cast<char>(w(0)), w(1), w(2), w(3), w(4), w(5),
                      w(6), w(7), static_cast<job_outcome>(outcome), w(9)});
  }
  for (std::size_t at = 0; ok && at < events.size(); at += 2 * EVENT_WORDS) {
    auto w = [&](std::size_t k) { return word_at(events, at + 2 * k); };
    int kind = w(1);
    ok = letter_ok(w(2)) && kind >= 0 &&
         kind <= static_cast<int>(event_kind::lost);
    x.events.push_back({w(0), static_cast<event_kind>(kind),
                        static_cast<char>(w(2)), w(3), w(4)});
  }
  if (!ok) throw py::value_error("not the state of a run of this task set");
  x.policy = policy[0];
  x.timeline = state[2].cast<std::string>();
  x.ctx_switches = state[5].cast<int>();
  x.failures = state[6].cast<int>();
  x.lost = state[7].cast<int>();
  x.verdict = static_cast<schedulability>(verdict);
  x.critical_set = state[9].cast<std::string>();
  x.rejected = state[10].cast<std::string>();
  x.critical_faults = state[11].cast<int>();
  x.stopped_at = state[12].cast<int16_t>();
  return run;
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
      .def("state", &run_state)
      .def("svg", &run_picture, py::arg("start"), py::arg("end"),
           py::arg("width"));
  m.def(
      "job_fields", &job_fields,
      "The job fields as (name, kind) pairs, in the order of the CSV columns.");
  m.def("simulate", &simulate_set, py::arg("task_set"), py::arg("policy"));
  m.def("restore_run", &restored_run, py::arg("task_set"), py::arg("state"),
        "A run of the set rebuilt from CoreRun.state().");
  m.def("report", &printed_report, py::arg("task_set"), py::arg("policy"),
        py::arg("typed"));
}

}  // namespace tickplan::python
