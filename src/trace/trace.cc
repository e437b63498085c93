#include "trace/trace.h"

#include <string>

#include "cli/command_line.h"
#include "cli/memory.h"
#include "cli/named_file.h"
#include "cli/standard_output.h"
#include "driver/simulate.h"
#include "taskset/fail.h"
#include "taskset/loader.h"
#include "trace/command_line.h"
#include "trace/csv.h"
#include "trace/json.h"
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
  view.from = options.from.value_or(0);
  view.to = std::min<int>(options.to.value_or(set.max_time), set.max_time);
  view.width = options.width;
  sink.put(run_svg(set, result, view));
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
  if (options.from.value_or(0) > set.max_time) {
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
