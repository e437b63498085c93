// The engine of the browser page: tickplan's reader, simulation, report and
// tickplan-trace's writers behind a small C interface for JavaScript. The
// page keeps no rule of its own; every text it shows comes from here.
#include <emscripten/emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/json_report.h"
#include "driver/run.h"
#include "driver/simulate.h"
#include "taskset/fail.h"
#include "taskset/loader.h"
#include "taskset/run_state.h"
#include "taskset/scanner.h"
#include "trace/csv.h"
#include "trace/json.h"
#include "trace/palette.h"
#include "trace/svg.h"

namespace {

using namespace tickplan;

// All that the last calls left for JavaScript to read.
struct engine_state {
  std::string file_name;  // as the page opened it, in the engine's folder
  task_set set;
  run_result result;
  bool ran = false;
  std::string text;             // the last text handed out
  int line = 0;                 // the line of the last refusal, 0 for none
  std::vector<int> lines;       // the file line of each task
  std::vector<int16_t> packed;  // the last packed jobs or events
};

engine_state engine;

// A stream that gathers what is written to it in memory.
struct memory_stream {
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&bytes, &size);

  // Returns everything written so far.
  std::string text() {
    std::fflush(file);
    return std::string(bytes, size);
  }
  ~memory_stream() {
    std::fclose(file);
    std::free(bytes);
  }
};

// Writes the set's text (`size` bytes, NUL bytes included) under its name
// into a folder of its own, the working folder, so that the programs' code
// reads it by the name a user gave; returns false when the file could not
// be written.
bool store_file(const char* name, const char* text, std::size_t size) {
  mkdir("/sets", 0755);
  if (chdir("/sets") != 0) return false;
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(text, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" {

// Stores the set's text (`size` bytes at `text`, in the heap: a large text
// would not fit on the stack) as the file `name` and reads it as tickplan
// does; returns 0, or -1 with the reader's message left as the text and its
// line.
EMSCRIPTEN_KEEPALIVE int tp_open(const char* name, const char* text, int size) {
  // Only the open set's file is kept: a large text stays in memory as long
  // as its file does.
  if (!engine.file_name.empty()) std::remove(engine.file_name.c_str());
  engine = engine_state{};
  engine.file_name = name;
  if (size < 0 || !store_file(name, text, static_cast<std::size_t>(size))) {
    engine.text = std::string("Can't open configuration file ") + name + "\n";
    return -1;
  }
  memory_stream err;
  try {
    engine.set = read_task_set(name, err.file);
    engine.lines = loaded_task_lines();
  } catch (const run_exit& e) {
    engine.text = err.text();
    engine.line = scan_line_number();
    return e.status;
  }
  return 0;
}

// Runs the open set under the policy as tickplan-trace does (no question
// under MUF); returns 0, or -1 with tickplan's message as the text.
EMSCRIPTEN_KEEPALIVE int tp_simulate(char policy) {
  memory_stream err;
  sim_options what;
  what.all_events = false;
  what.err = err.file;
  engine.ran = false;
  try {
    engine.result = simulate(engine.set, policy, what);
  } catch (const run_exit& e) {
    engine.text = err.text();
    return e.status;
  }
  engine.ran = true;
  return 0;
}

// Leaves as the text tickplan-trace's document of the last run: 'j' JSON,
// 'c' CSV, 's' the SVG of every tick; returns -1 when no run is there.
EMSCRIPTEN_KEEPALIVE int tp_document(char format) {
  if (!engine.ran) return -1;
  if (format == 'j') {
    engine.text = run_json(engine.set, engine.result);
  } else if (format == 'c') {
    engine.text = jobs_csv(engine.set, engine.result);
  } else {
    svg_view view;
    view.to = engine.set.max_time;
    engine.text = run_svg(engine.set, engine.result, view);
  }
  return 0;
}

// Leaves as the text what `tickplan -X FILE` prints on standard output for
// the open file with the answer y on standard input; returns its status.
EMSCRIPTEN_KEEPALIVE int tp_report(char policy) {
  memory_stream out;
  memory_stream err;
  char answer[] = "y\n";
  std::FILE* in = fmemopen(answer, 2, "r");
  std::string option = std::string("-") + policy;
  std::string file = engine.file_name;
  char* argv[] = {const_cast<char*>("tickplan"), option.data(), file.data(),
                  nullptr};
  int status = run_program(3, argv, {out.file, err.file, in});
  std::fclose(in);
  engine.text = out.text();
  return status;
}

// Leaves as the text tickplan-trace's colours, as a JSON object: the
// task fills in file order (the cycle that repeats) and the two marks.
EMSCRIPTEN_KEEPALIVE void tp_palette() {
  std::string tasks;
  for (std::size_t i = 0; i < 6; ++i)
    tasks += std::string(i ? "," : "") + "\"" + task_colour(i) + "\"";
  engine.text = "{\"tasks\":[" + tasks + "],\"miss\":\"" + MISS_COLOUR +
                "\",\"lost\":\"" + LOST_COLOUR + "\"}";
}

// Leaves as the text the last run's set, policy, counts and tasks as a
// JSON object; the jobs and events, far too many for JSON in a long run,
// come packed (tp_jobs, tp_events). Returns -1 when no run is there.
EMSCRIPTEN_KEEPALIVE int tp_summary() {
  if (!engine.ran) return -1;
  const run_result& result = engine.result;
  nlohmann::ordered_json tasks = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < engine.set.tasks.size(); ++i) {
    const task_entry& t = engine.set.tasks[i];
    tasks.push_back(
        {{"letter", std::string(1, task_letter(i))},
         {"name", t.name},
         {"critical", t.critical},
         {"period", t.period},
         {"exec_time", t.exec_time},
         {"rejected_from_critical_set",
          result.rejected.find(task_letter(i)) != std::string::npos}});
  }
  nlohmann::ordered_json summary = {{"set", engine.set.name},
                                    {"policy", std::string(1, result.policy)},
                                    {"max_time", engine.set.max_time},
                                    {"context_switches", result.ctx_switches},
                                    {"critical_set", result.critical_set},
                                    {"tasks", tasks}};
  engine.text = summary.dump(-1, ' ', false,
                             nlohmann::ordered_json::error_handler_t::replace);
  return 0;
}

// Leaves as the text the last run's timeline, one letter a tick, Z idle.
EMSCRIPTEN_KEEPALIVE void tp_timeline() {
  engine.text = engine.result.timeline;
}

// Packs the last run's jobs, ten numbers each: the task's index, instance,
// release, deadline, start, finish, executed, preemptions, outcome (0 met,
// 1 missed, 2 pending) and lost_at, -1 for a tick that does not apply;
// returns where they start (tp_packed_size numbers).
EMSCRIPTEN_KEEPALIVE const int16_t* tp_jobs() {
  engine.packed.clear();
  for (const job& j : engine.result.jobs) {
    engine.packed.insert(
        engine.packed.end(),
        {static_cast<int16_t>(j.task - 'a'), j.instance, j.release, j.deadline,
         j.start, j.finish, j.executed, j.preemptions,
         static_cast<int16_t>(j.outcome), j.lost_at});
  }
  return engine.packed.data();
}

// Packs the last run's failure and lost events in their order, four numbers
// each: the tick, the kind (0 failure, 1 lost), the task's index and the
// instance; returns where they start.
EMSCRIPTEN_KEEPALIVE const int16_t* tp_events() {
  engine.packed.clear();
  for (const run_event& e : engine.result.events) {
    if (e.kind != event_kind::failure && e.kind != event_kind::lost) continue;
    engine.packed.insert(
        engine.packed.end(),
        {e.tick, static_cast<int16_t>(e.kind == event_kind::lost),
         static_cast<int16_t>(e.task - 'a'), e.instance});
  }
  return engine.packed.data();
}

// How many numbers the last packing holds.
EMSCRIPTEN_KEEPALIVE int tp_packed_size() {
  return static_cast<int>(engine.packed.size());
}

// Leaves as the text what `tickplan-analyze --json FILE` writes for the
// open set; returns 0, or -1 with the message as the text.
EMSCRIPTEN_KEEPALIVE int tp_analysis() {
  memory_stream err;
  begin_run({nullptr, err.file, nullptr});
  try {
    engine.text = json_report(engine.set, analyze(engine.set));
  } catch (const run_exit& e) {
    engine.text = err.text();
    return e.status;
  }
  return 0;
}

// The last text handed out and its size in bytes.
EMSCRIPTEN_KEEPALIVE const char* tp_text() {
  return engine.text.c_str();
}
EMSCRIPTEN_KEEPALIVE int tp_text_size() {
  return static_cast<int>(engine.text.size());
}

// Leaves as the text the file line of each task of the open set, in file
// order, as a JSON array.
EMSCRIPTEN_KEEPALIVE void tp_task_lines() {
  std::string text;
  for (int line : engine.lines)
    text += (text.empty() ? "" : ",") + std::to_string(line);
  engine.text = "[" + text + "]";
}

// The line of the file that the last refusal names, 0 for none.
EMSCRIPTEN_KEEPALIVE int tp_error_line() {
  return engine.line;
}

}  // extern "C"
