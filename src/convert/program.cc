#include "convert/program.h"

#include <CLI/CLI.hpp>
#include <string>

#include "cli/command_line.h"
#include "cli/memory.h"
#include "cli/named_file.h"
#include "cli/numbers.h"
#include "cli/standard_output.h"
#include "model/from_task_set.h"
#include "model/reader.h"
#include "model/writer.h"
#include "taskset/fail.h"
#include "taskset/loader.h"

namespace tickplan {

namespace {

constexpr const char* PROGRAM = "tickplan-convert";

// The file's name without its folder and ending: the name a set without
// one gets, as the model reader gives it.
std::string stem_of(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name.empty() ? "model" : name.substr(0, MODEL_MAX_NAME);
}

// Writes the text to standard output or to the file named by -o; the exit
// status.
int write_text(const std::string& text, const std::string& output,
               std::FILE* out, std::FILE* err) {
  if (output.empty() || output == "-") {
    return write_standard_output(text, out, err, PROGRAM) ? SUCCESS_STATUS
                                                          : FAILURE_STATUS;
  }
  std::string error;
  if (write_named_file(output, text, named_by::user, error))
    return SUCCESS_STATUS;
  return failure(PROGRAM, "cannot write " + output + ": " + error, err);
}

// Why --to and the ending of -o's file disagree, or empty: a model file
// ending in .toml or .json is read by that ending alone, so the other
// format under it is a file that no reader takes.
std::string format_conflict(const std::string& to, const std::string& output) {
  if (to.empty() || !is_model_path(output)) return "";
  std::string ending =
      format_of_path(output) == model_format::json ? "json" : "toml";
  if (to == ending) return "";
  return "--to " + to + ": " + output + " ends in ." + ending +
         ", and every reader of model files takes it for " + ending;
}

int convert_command(int argc, char** argv, std::FILE* out, std::FILE* err) {
  CLI::App app{
      "Writes a tickplan task set, or a model file, as a model file: the\nkeys that make the model engine run the set as tickplan does.",
      PROGRAM};
  set_up_command_line(app, reads_task_sets::yes, "");
  std::string file;
  std::string to;
  std::string output;
  app.add_option(
         "FILE", file,
         "the task-set file, as tickplan reads it, or a model file (.toml, .json)")
      ->required();
  app.add_option(
         "--to", to,
         "toml or json; by default json for an -o FILE ending in .json, else toml")
      ->type_name("FORMAT")
      ->check(one_of({"toml", "json"}));
  add_name_option(
      app, "-o,--output", output, "a file name, or - for standard output",
      "write the model to FILE instead of standard output (- is standard output)")
      ->type_name("FILE");
  int status = parse_command_line(app, argc, argv, out, err);
  if (status >= 0) return status;

  if (std::string why = format_conflict(to, output); !why.empty())
    return failure(PROGRAM, why, err);
  if (to.empty())
    to = output != "-" && format_of_path(output) == model_format::json ? "json"
                                                                       : "toml";

  model m;
  if (is_model_path(file)) {
    try {
      m = read_model_file(file);
    } catch (const model_error& e) {
      std::fprintf(err, "%s: %s\n", PROGRAM, e.what());
      return READER_STATUS;
    }
  } else {
    try {
      m = model_from_task_set(read_task_set(file.c_str(), err));
    } catch (const run_exit& e) {
      return e.status;
    }
    if (m.name.empty()) m.name = stem_of(file);
  }
  if (std::string why = unwritable_reason(m); !why.empty())
    return failure(PROGRAM,
                   file + ": " + why + ", which a model file does not allow",
                   err);
  std::string text =
      write_model(m, to == "json" ? model_format::json : model_format::toml);
  return write_text(text, output, out, err);
}

}  // namespace

int convert_program(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return run_guarded(PROGRAM, out, err,
                     [&] { return convert_command(argc, argv, out, err); });
}

}  // namespace tickplan
