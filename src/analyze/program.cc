#include "analyze/program.h"

#include <CLI/CLI.hpp>
#include <string>

#include "analysis/analysis.h"
#include "analysis/json_report.h"
#include "analysis/text_report.h"
#include "cli/memory.h"
#include "cli/standard_output.h"
#include "taskset/fail.h"
#include "taskset/loader.h"

namespace tickplan {

namespace {

constexpr const char* USAGE =
    "Usage: tickplan-analyze [OPTIONS] file\n"
    "Run with --help for more information.\n";

// Writes the whole text and returns 0, or -1 after saying so on `err`
// when any of it could not be written.
int write_all(const std::string& text, std::FILE* out, std::FILE* err) {
  return write_standard_output(text, out, err) ? 0 : -1;
}

// The whole run of tickplan-analyze; its exit status.
int analyze_command(int argc, char** argv, std::FILE* out, std::FILE* err) {
  CLI::App app{
      "Decides exactly whether a tickplan task set is schedulable under\n"
      "each policy and predicts its first Deadline Failure.",
      "tickplan-analyze"};
  std::string file;
  bool json = false;
  app.add_option("file", file, "the task-set file, as tickplan reads it")
      ->required();
  app.add_flag("--json", json, "write one JSON object instead of the text");
  app.set_version_flag("--version",
                       std::string("tickplan-analyze ") + TICKPLAN_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion& version) {
    return write_all(std::string(version.what()) + "\n", out, err);
  } catch (const CLI::Success&) {  // --help
    return write_all(app.help(), out, err);
  } catch (const CLI::ParseError& e) {
    std::fprintf(err, "tickplan-analyze: %s\n%s", e.what(), USAGE);
    return 2;
  }

  std::string report;
  try {
    task_set set = read_task_set(file.c_str(), err);
    set_analysis analysis = analyze(set);
    report = json ? json_report(set, analysis) : text_report(set, analysis);
  } catch (const run_exit& e) {
    return e.status;
  }
  return write_all(report, out, err);
}

}  // namespace

int analyze_program(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return run_guarded("tickplan-analyze", out, err,
                     [&] { return analyze_command(argc, argv, out, err); });
}

}  // namespace tickplan
