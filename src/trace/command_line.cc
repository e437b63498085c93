#include "trace/command_line.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <sstream>
#include <vector>

#include "policies/policy_table.h"
#include "trace/columns.h"

namespace tickplan {

std::string trace_usage() {
  return "Usage: tickplan-trace -[" + policy_letters("", "|", "|") +
         "] FILE [--format svg|csv|json] [--from T] [--to T] [--width PX] [-o "
         "OUT]\n";
}

namespace {

constexpr int USAGE_STATUS = 2;

// CLI11's help with our usage line, since the policy letter and the file
// come before the options it parses.
class trace_formatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App*, std::string) const override {
    return trace_usage();
  }
};

parsed_command_line refuse(const std::string& message) {
  parsed_command_line parsed;
  parsed.status = USAGE_STATUS;
  parsed.err = "tickplan-trace: " + message + "\n" + trace_usage() +
               "Run with --help for more information.\n";
  return parsed;
}

// "the policy letter (-e, -l, -m or -r) must come first".
std::string letter_first() {
  return "the policy letter (" + policy_letters("-", ", ", " or ") +
         ") must come first";
}

// "Policies: -e Earliest Deadline First, ..., -r Rate Monotonic."
std::string policies_footer() {
  std::string text = "Policies:";
  for (const policy_row* row : policies_by_letter()) {
    text += text.size() > 9 ? ", -" : " -";
    text += row->letter;
    text += ' ';
    text += row->plain_name;
  }
  return text + ".";
}

// Whether the word is an option rather than the policy letter or a file.
bool is_option(const std::string& word) {
  return word.size() > 1 && word[0] == '-';
}

}  // namespace

parsed_command_line parse_command_line(int argc, const char* const* argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  trace_options options;
  std::size_t first_option = 0;
  if (!words.empty() && !is_option(words[0])) return refuse(letter_first());
  // The policy letter counts as in tickplan: the character after the dash,
  // in either case; a word starting with two dashes is an option.
  if (!words.empty() && is_option(words[0]) && words[0][1] != '-' &&
      words[0] != "-h") {
    char letter = static_cast<char>(
        std::tolower(static_cast<unsigned char>(words[0][1])));
    if (find_policy(letter) == nullptr) {
      return refuse("no valid algorithm selected: '" + words[0] + "' (give " +
                    policy_letters("-", ", ", " or ") + ")");
    }
    options.policy = letter;
    first_option = 1;
    if (words.size() > 1 && !is_option(words[1])) {
      options.file = words[1];
      first_option = 2;
    }
  }

  CLI::App app{
      "Runs a task set through tickplan's simulation and draws the run as an SVG Gantt chart, or writes its jobs as CSV or JSON.",
      "tickplan-trace"};
  app.formatter(std::make_shared<trace_formatter>());
  app.footer(policies_footer() + "\nCSV columns: " + csv_header());
  app.set_version_flag("--version",
                       std::string("tickplan-trace ") + TICKPLAN_VERSION);
  app.add_option("--format", options.format, "svg (the default), csv or json")
      ->check(CLI::IsMember({"svg", "csv", "json"}));
  app.add_option("--from", options.from, "first tick drawn (svg)")
      ->check(CLI::Range(0, 32766));
  app.add_option("--to", options.to, "last tick drawn, inclusive (svg)")
      ->check(CLI::Range(0, 32766));
  app.add_option("--width", options.width,
                 "pixels of timeline at most (svg, default 1600)")
      ->check(CLI::Range(100, 100000));
  app.add_option("-o", options.output,
                 "write to OUT instead of standard output")
      ->type_name("OUT");

  std::vector<std::string> rest(
      words.begin() + static_cast<std::ptrdiff_t>(first_option), words.end());
  std::vector<const char*> args = {"tickplan-trace"};
  for (const std::string& word : rest) args.push_back(word.c_str());
  app.allow_extras();
  parsed_command_line parsed;
  try {
    app.parse(static_cast<int>(args.size()), args.data());
  } catch (const CLI::ParseError& e) {
    std::ostringstream out, err;
    int status = app.exit(e, out, err);
    if (status == 0) {
      parsed.out = out.str();
      return parsed;
    }
    return refuse(e.what());
  }
  std::vector<std::string> extras = app.remaining();
  if (!extras.empty()) {
    const std::string& first = extras.front();
    return refuse(is_option(first) ? "unknown option '" + first + "'"
                                   : "unexpected argument '" + first + "'");
  }
  if (options.policy == 0) return refuse(letter_first());
  if (options.file.empty())
    return refuse(std::string("a task-set file must follow -") +
                  options.policy);
  if (options.from && options.to && *options.from > *options.to) {
    return refuse("--from " + std::to_string(*options.from) +
                  " lies after --to " + std::to_string(*options.to));
  }
  bool shaping = options.from || options.to || app.count("--width") > 0;
  if (shaping && options.format != "svg")
    return refuse(
        "--from, --to and --width shape the picture: they need --format svg");
  parsed.run = true;
  parsed.options = options;
  return parsed;
}

}  // namespace tickplan
