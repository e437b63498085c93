#include "trace/trace.h"

#include <string>

#include "cli/command_line.h"
#include "cli/memory.h"
#include "cli/named_file.h"
#include "cli/standard_output.h"
#include "driver/simulate.h"
#include "engine/engine.h"
#include "model/from_task_set.h"
#include "model/reader.h"
#include "taskset/fail.h"
#include "taskset/loader.h"
#include "trace/command_line.h"
#include "trace/csv.h"
#include "trace/json.h"
#include "trace/model_outputs.h"
#include "trace/svg.h"

namespace tickplan {

namespace {

void say(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// Writes the document of the run in the format asked for; the window must
// be valid for the set. The CSV and JSON documents go out a block at a
// time, for they grow with every job.
void render(const trace_options& options, const task_set& set,
            const run_result& result, text_sink& sink) {
  if (options.format == "csv") return write_jobs_csv(set, result, sink);
  if (options.format == "json") return write_run_json(set, result, sink);
  svg_view view;
  view.from = static_cast<int>(options.from.value_or(0));
  view.to = static_cast<int>(
      std::min<int64_t>(options.to.value_or(set.max_time), set.max_time));
  view.width = options.width;
  sink.put(run_svg(set, result, view));
}

// Whether the run goes to the model engine: a model file, --policy,
// --non-preemptive or the text report; a task-set file with a policy
// letter and nothing of these runs on tickplan's core, as it always did.
bool runs_on_engine(const trace_options& options) {
  return is_model_path(options.file) || !options.policy_name.empty() ||
         options.non_preemptive || options.format == "text";
}

// The engine's policy of the command line: --policy, or the letter.
engine_policy engine_policy_of(const trace_options& options) {
  if (!options.policy_name.empty()) return *policy_of_name(options.policy_name);
  return policy_of_letter(options.policy).value_or(engine_policy::edf);
}

// Writes the document of a model run in the format asked for.
void render_model(const trace_options& options, const model_run& run,
                  text_sink& sink) {
  if (options.format == "csv") return write_model_csv(run, sink);
  if (options.format == "json") return write_model_json(run, sink);
  if (options.format == "text") return write_model_text(run, sink);
  model_view view;
  view.from = options.from.value_or(0);
  view.to = std::min(options.to.value_or(run.m->horizon), run.m->horizon);
  view.width = options.width;
  write_model_svg(run, view, sink);
}

// A model file, or a task-set file as its model, run by the model engine;
// the exit status.
int trace_model(const trace_options& options, std::FILE* out, std::FILE* err) {
  model m;
  if (is_model_path(options.file)) {
    try {
      m = read_model_file(options.file);
    } catch (const model_error& e) {
      say(err, std::string("tickplan-trace: ") + e.what() + "\n");
      return READER_STATUS;
    }
  } else {
    try {
      m = model_from_task_set(read_task_set(options.file.c_str(), err));
    } catch (const run_exit& e) {
      return e.status;
    }
  }
  engine_options what;
  what.policy = engine_policy_of(options);
  what.non_preemptive = options.non_preemptive;
  if (what.policy == engine_policy::fp && !has_priorities(m)) {
    say(err, "tickplan-trace: " + options.file +
                 ": --policy fp needs a priority key on every task\n");
    return FAILURE_STATUS;
  }
  if (!m.preemptive && !allows_non_preemptive(what.policy)) {
    say(err, "tickplan-trace: " + options.file + ": preemptive = false, and " +
                 name_of(what.policy) +
                 " runs preemptively only (non-preemptive: fp, rm, dm, edf)\n");
    return FAILURE_STATUS;
  }
  if (options.from.value_or(0) > m.horizon) {
    say(err, "tickplan-trace: --from " + std::to_string(*options.from) +
                 " lies after the last tick, " + std::to_string(m.horizon) +
                 "\n");
    return USAGE_STATUS;
  }
  // The text report needs the figures only, so a run of any length keeps
  // no job; the others keep what they show.
  what.jobs = options.format != "text";
  what.events = options.format == "json";
  what.slices = options.format == "svg";
  engine_result result = run_model(m, what);
  model_run run{&m, options.file, what.policy,
                m.preemptive && !options.non_preemptive, &result};
  if (options.output.empty() || options.output == "-") {
    text_sink sink(out);
    render_model(options, run, sink);
    sink.finish();
    return check_standard_output(out, err, "tickplan-trace") ? SUCCESS_STATUS
                                                             : FAILURE_STATUS;
  }
  std::string error;
  output_file file;
  if (file.open(options.output, named_by::user, error)) {
    text_sink sink(file.stream());
    render_model(options, run, sink);
    sink.finish();
    if (file.commit(error)) return SUCCESS_STATUS;
  }
  return failure("tickplan-trace",
                 "cannot write " + options.output + ": " + error, err);
}

// The whole run of tickplan-trace; its exit status.
int trace(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  parsed_command_line parsed = parse_command_line(argc, argv);
  if (!parsed.run) {
    say(err, parsed.err);
    return write_standard_output(parsed.out, out, err, "tickplan-trace")
               ? parsed.status
               : FAILURE_STATUS;
  }
  const trace_options& options = parsed.options;
  if (runs_on_engine(options)) return trace_model(options, out, err);
  task_set set;
  run_result result;
  try {
    set = read_task_set(options.file.c_str(), err);
    sim_options what;
    what.all_events = false;
    what.err = err;
    result = simulate(set, options.policy, what);
  } catch (const run_exit& e) {
    return e.status;
  }
  if (options.from.value_or(0) > int64_t{set.max_time}) {
    say(err, "tickplan-trace: --from " + std::to_string(*options.from) +
                 " lies after the last tick, " + std::to_string(set.max_time) +
                 "\n");
    return USAGE_STATUS;
  }
  if (options.output.empty() || options.output == "-") {
    text_sink sink(out);
    render(options, set, result, sink);
    sink.finish();
    return check_standard_output(out, err, "tickplan-trace") ? SUCCESS_STATUS
                                                             : FAILURE_STATUS;
  }
  // The file is written through a temporary one that only a whole
  // document replaces it with.
  std::string error;
  output_file file;
  if (file.open(options.output, named_by::user, error)) {
    text_sink sink(file.stream());
    render(options, set, result, sink);
    sink.finish();
    if (file.commit(error)) return SUCCESS_STATUS;
  }
  return failure("tickplan-trace",
                 "cannot write " + options.output + ": " + error, err);
}

}  // namespace

int run_trace(int argc, const char* const* argv, std::FILE* out,
              std::FILE* err) {
  return run_guarded("tickplan-trace", out, err,
                     [&] { return trace(argc, argv, out, err); });
}

}  // namespace tickplan
