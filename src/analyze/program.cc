/*
 * Takes the analyser from its command line to an exit status. `analyze_program` runs
 * `analyze_command` through `run_guarded`; the command parses its options, reads the set, analyses
 * it and builds the whole report as a string before `write_report` sends it anywhere. A refused
 * set therefore leaves the file named by -o untouched.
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
#include "taskset/fail.h"
#include "taskset/loader.h"

namespace tickplan {

namespace {

constexpr const char* PROGRAM = "tickplan-analyze";

// Writes the report to standard output or to the file named by -o; the
// exit status.
int write_report(const std::string& report, const std::string& output,
                 std::FILE* out, std::FILE* err) {
  // No -o and "-" mean the same, so the bare name "-" cannot be used for a file.
  if (output.empty() || output == "-") {
    return write_standard_output(report, out, err, PROGRAM) ? SUCCESS_STATUS
                                                            : FAILURE_STATUS;
  }
  std::string error;
  if (write_named_file(output, report, named_by::user, error))
    return SUCCESS_STATUS;
  return failure(PROGRAM, "cannot write " + output + ": " + error, err);
}

// The whole run of tickplan-analyze; its exit status.
int analyze_command(int argc, char** argv, std::FILE* out, std::FILE* err) {
  CLI::App app{
      "Decides exactly whether a tickplan task set is schedulable under\neach policy and predicts its first Deadline Failure.",
      PROGRAM};
  set_up_command_line(app, reads_task_sets::yes, "");
  std::string file;
  std::string format = "text";
  std::string output;
  app.add_option("FILE", file, "the task-set file, as tickplan reads it")
      ->required();
  app.add_option("--format", format, "text (the default) or json")
      ->type_name("FORMAT")
      ->check(one_of({"text", "json"}));
  app.add_flag_callback(
      "--json", [&format] { format = "json"; }, "the same as --format json");
  add_name_option(
      app, "-o,--output", output, "a file name, or - for standard output",
      "write the report to FILE instead of standard output (- is standard output)")
      ->type_name("FILE");
  int status = parse_command_line(app, argc, argv, out, err);
  // A status of 0 or more ends the run, be it after printed help or a refused command line; a
  // negative one means that there is a set to analyse.
  if (status >= 0) return status;

  std::string report;
  try {
    task_set set = read_task_set(file.c_str(), err);
    set_analysis analysis = analyze(set);
    // The check on --format admits two words only, so whatever is not json here is text.
    report = format == "json" ? json_report(set, analysis)
                              : text_report(set, analysis);
  } catch (const run_exit& e) {
    // A refusal arrives as an exception that carries its exit status, which is passed on
    // unchanged.
    return e.status;
  }
  return write_report(report, output, out, err);
}

}  // namespace

int analyze_program(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return run_guarded(PROGRAM, out, err,
                     [&] { return analyze_command(argc, argv, out, err); });
}

}  // namespace tickplan
