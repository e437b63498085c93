/*
 * Runs the tickplan-analyze command from its arguments to its exit status. The path of the input
 * picks one of two routes, a model file or a task set, and each builds the whole report in memory
 * before write_report sends it out. Input that is refused therefore leaves no partial report
 * behind. Messages go to `err`, and every function here that can end the run hands back a status
 * instead of exiting.
 */
#include "analyze/program.h"

#include <CLI/CLI.hpp>
#include <string>

#include "analysis/analysis.h"
#include "analysis/json_report.h"
#include "analysis/text_report.h"
#include "cli/command_line.h"
#include "cli/memory.h"
#include "cli/named_file.h"
#include "cli/numbers.h"
#include "cli/standard_output.h"
#include "model/reader.h"
#include "modelanalysis/model_json.h"
#include "modelanalysis/model_text.h"
#include "modelanalysis/model_verdicts.h"
#include "taskset/fail.h"
#include "taskset/loader.h"

namespace tickplan {

namespace {

// main.cc passes the same name to the memory rule as a literal, so the two must be changed
// together.
constexpr const char* PROGRAM = "tickplan-analyze";

// Writes the report to standard output or to the file named by -o; the
// exit status.
int write_report(const std::string& report, const std::string& output,
                 std::FILE* out, std::FILE* err) {
  // `output` stays empty when -o is not given, which means the same as "-".
  if (output.empty() || output == "-") {
    return write_standard_output(report, out, err, PROGRAM) ? SUCCESS_STATUS
                                                            : FAILURE_STATUS;
  }
  std::string error;
  if (write_named_file(output, report, named_by::user, error))
    return SUCCESS_STATUS;
  return failure(PROGRAM, "cannot write " + output + ": " + error, err);
}

// The report of a model file, or the reader's refusal on `err` with its
// status in `status`.
bool model_report(const std::string& file, const std::string& format,
                  bool non_preemptive, std::string& report, std::FILE* err,
                  int& status) {
  model m;
  // Only the reader's own refusal is caught; anything else passes up to run_guarded. `status` is
  // written on this path alone, so the caller may use it only after a false return.
  try {
    m = read_model_file(file, horizon_rule::not_needed);
  } catch (const model_error& e) {
    std::fprintf(err, "%s: %s\n", PROGRAM, e.what());
    status = READER_STATUS;
    return false;
  }
  model_analysis a = analyze_model(m, non_preemptive);
  // The option check has already limited the format to two words, so whatever is not json is text.
  report = format == "json" ? model_json(m, a) : model_text(m, a);
  return true;
}

// The whole run of tickplan-analyze; its exit status.
int analyze_command(int argc, char** argv, std::FILE* out, std::FILE* err) {
  CLI::App app{
      "Decides exactly whether a tickplan task set or model is schedulable\nunder each policy, with response times, the first failures and the\nmargins.",
      PROGRAM};
  set_up_command_line(app, reads_task_sets::yes, "");
  std::string file;
  std::string format = "text";
  std::string output;
  bool non_preemptive = false;
  app.add_option(
         "FILE", file,
         "the task-set file, as tickplan reads it, or a model file (.toml, .json)")
      ->required();
  app.add_option("--format", format, "text (the default) or json")
      ->type_name("FORMAT")
      ->check(one_of({"text", "json"}));
  // Writes to the same variable as --format, so the code below has a single setting to test.
  app.add_flag_callback(
      "--json", [&format] { format = "json"; }, "the same as --format json");
  app.add_flag(
      "--non-preemptive", non_preemptive,
      "a model file: analyse rm, dm, fp, opa and edf without preemption");
  add_name_option(
      app, "-o,--output", output, "a file name, or - for standard output",
      "write the report to FILE instead of standard output (- is standard output)")
      ->type_name("FILE");
  int status = parse_command_line(app, argc, argv, out, err);
  // Zero also ends the run here, as a finished success; only a negative value means that there is
  // work left to do.
  if (status >= 0) return status;

  std::string report;
  if (is_model_path(file)) {
    int refused = 0;
    if (!model_report(file, format, non_preemptive, report, err, refused))
      return refused;
    return write_report(report, output, out, err);
  }
  // Tested after the model route has returned and before the task set is read, so the misplaced
  // option is reported without opening the file.
  if (non_preemptive)
    return usage_error(app, "--non-preemptive applies to model files only",
                       err);
  try {
    task_set set = read_task_set(file.c_str(), err);
    set_analysis analysis = analyze(set);
    report = format == "json" ? json_report(set, analysis)
                              : text_report(set, analysis);
  } catch (const run_exit& e) {
    // The exception brings its own exit status, which is passed on unchanged.
    return e.status;
  }
  return write_report(report, output, out, err);
}

}  // namespace

// Parsing, analysis and writing all happen inside the guard, so an exception that no inner handler
// takes ends up there.
int analyze_program(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return run_guarded(PROGRAM, out, err,
                     [&] { return analyze_command(argc, argv, out, err); });
}

}  // namespace tickplan
