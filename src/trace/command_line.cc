/*
 * Turns the words of argv into a parsed_command_line, either ready to run or holding the text and
 * status to end with. The leading words are taken off by hand: a policy letter with an optional
 * file after it, or a file alone. CLI11 then parses the words that are left. Last come the rules
 * that tie the options together, checked in order, so the first broken one gives the message.
 */
#include "trace/command_line.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <vector>

#include "cli/command_line.h"
#include "cli/numbers.h"
#include "model/model.h"
#include "model/reader.h"
#include "policies/policy_table.h"
#include "trace/columns.h"
#include "trace/model_outputs.h"

namespace tickplan {

std::string trace_usage() {
  return "Usage: tickplan-trace -[" + policy_letters("", "|", "|") +
         "] FILE [--format svg|csv|json] [--from FIRST] [--to LAST] [--width PX] [-o FILE]\n";
}

namespace {

// CLI11's help with our usage line, since the policy letter and the file
// come before the options it parses.
class trace_formatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App*, std::string) const override {
    return trace_usage();
  }
};

// Leaves run false and the options at their defaults, so the caller gets just a status and a text
// for standard error.
parsed_command_line refuse(const CLI::App& app, const std::string& message) {
  parsed_command_line parsed;
  parsed.status = USAGE_STATUS;
  parsed.err = usage_error_text(app, message);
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
    // "Policies:" is 9 characters long, so the first policy gets a space and the later ones a
    // comma.
    text += text.size() > 9 ? ", -" : " -";
    text += row->letter;
    text += ' ';
    text += row->plain_name;
  }
  return text + ".";
}

// Whether the word is an option rather than the policy letter or a file.
bool is_option(const std::string& word) {
  // A lone dash is too short to count and passes for a file name. The size test also makes word[1]
  // valid for is_letter_word.
  return word.size() > 1 && word[0] == '-';
}

// Whether the word would be taken for the policy letter: a dash and a
// letter, neither an option of the program nor a long option.
bool is_letter_word(const std::string& word) {
  // rfind with position 0 matches only at the start, so -o and a joined form such as -oout.svg
  // both stay options.
  return is_option(word) && word[1] != '-' && word != "-h" &&
         word.rfind("-o", 0) != 0;
}

}  // namespace

parsed_command_line parse_command_line(int argc, const char* const* argv) {
  trace_options options;
  CLI::App app{
      "Runs a task set through tickplan's simulation, or a model through the model engine (a file first, then --policy NAME), and draws the run as an SVG Gantt chart, writes its jobs as CSV or JSON, or reports it per task as text.",
      "tickplan-trace"};
  app.formatter(std::make_shared<trace_formatter>());
  set_up_command_line(
      app, reads_task_sets::yes,
      policies_footer() + "\nCSV columns: " + csv_header() +
          "\nA model run: tickplan-trace FILE --policy rm|dm|fp|edf|llf|muf [--non-preemptive] [--format svg|csv|json|text] [OPTIONS]; CSV columns: " +
          model_csv_header());
  app.add_option(
         "--format", options.format,
         "svg (the default), csv, json or text (a table per task and the verdict)")
      ->check(one_of({"svg", "csv", "json", "text"}));
  app.add_option("--policy", options.policy_name,
                 "the policy of a model run: rm, dm, fp, edf, llf or muf")
      ->type_name("NAME")
      ->check(one_of({"rm", "dm", "fp", "edf", "llf", "muf"}));
  app.add_flag("--non-preemptive", options.non_preemptive,
               "a started job runs to its end (fp, rm, dm, edf)");
  // Kept outside options because 0 is a legal tick: app.count tells after parsing whether one was
  // given, and the optional fields stay empty otherwise.
  uint64_t from = 0;
  uint64_t to = 0;
  add_whole_option(app, "--from", from, 0, MODEL_TIME_LIMIT - 1,
                   "first tick drawn (svg)");
  add_whole_option(app, "--to", to, 0, MODEL_TIME_LIMIT - 1,
                   "last tick drawn, inclusive (svg)");
  add_whole_option(app, "--width", options.width, 100, 100000,
                   "pixels of timeline at most (svg, default 1600)");
  add_name_option(
      app, "-o,--output", options.output,
      "a file name, or - for standard output",
      "write to FILE instead of standard output (- is standard output)")
      ->type_name("FILE");

  std::vector<std::string> words(argv + 1, argv + argc);
  // Index of the first word CLI11 gets to see: for -e set.txt --format csv it becomes 2, for -e
  // --format csv 1, and for --format csv it stays 0.
  std::size_t first_option = 0;
  // A file first is a model run, whose policy --policy names.
  const bool file_first = !words.empty() && !is_option(words[0]);
  if (file_first) {
    options.file = words[0];
    first_option = 1;
  }
  // The policy letter counts as in tickplan: the character after the dash,
  // in either case; a word starting with two dashes is an option.
  if (!words.empty() && is_letter_word(words[0])) {
    // Just the second character counts, so -Edf reads as e. The cast to unsigned char keeps
    // tolower defined for characters that are negative as char.
    char letter = static_cast<char>(
        std::tolower(static_cast<unsigned char>(words[0][1])));
    if (find_policy(letter) == nullptr) {
      return refuse(app, "no valid algorithm selected: '" + words[0] +
                             "' (give " + policy_letters("-", ", ", " or ") +
                             ")");
    }
    options.policy = letter;
    first_option = 1;
    // A letter without a file is accepted for now, so -e --help still reaches CLI11 and prints the
    // help.
    if (words.size() > 1 && !is_option(words[1])) {
      options.file = words[1];
      first_option = 2;
    }
  }

  // args points into these strings, so rest has to stay alive and unchanged until parse returns.
  std::vector<std::string> rest(
      words.begin() + static_cast<std::ptrdiff_t>(first_option), words.end());
  std::vector<const char*> args = {"tickplan-trace"};
  for (const std::string& word : rest) args.push_back(word.c_str());
  // Unknown words are then collected instead of thrown as errors, which lets the checks below word
  // their own messages.
  app.allow_extras();
  parsed_command_line parsed;
  // CLI11 derives its help and version signals from ParseError, so they have to be caught before
  // it, or a request for help would end as a refusal. Both leave status at 0.
  try {
    app.parse(static_cast<int>(args.size()), args.data());
  } catch (const CLI::CallForVersion& version) {
    parsed.out = std::string(version.what()) + "\n";
    return parsed;
  } catch (const CLI::CallForHelp&) {
    parsed.out = app.help();
    return parsed;
  } catch (const CLI::ParseError& e) {
    return refuse(app, parse_error_message(app, e));
  }
  if (app.count("--from") > 0) options.from = static_cast<int64_t>(from);
  if (app.count("--to") > 0) options.to = static_cast<int64_t>(to);
  std::vector<std::string> extras = app.remaining();
  if (file_first && options.policy_name.empty()) {
    if (is_model_path(options.file))
      return refuse(
          app,
          "a model file needs --policy NAME (rm, dm, fp, edf, llf or muf)");
    return refuse(app, letter_first());
  }
  // With --format csv -e set.txt, CLI11 leaves -e among the extras. This test must precede the
  // general one to give the more exact message.
  if (options.policy == 0 && !extras.empty() && is_letter_word(extras[0]))
    return refuse(app, letter_first() + ", before the options");
  if (!extras.empty()) return refuse(app, extra_word_message(extras));
  if (options.policy == 0 && options.policy_name.empty())
    return refuse(app, letter_first());
  if (options.policy != 0 && !options.policy_name.empty())
    return refuse(app, "--policy " + options.policy_name +
                           ": the policy letter -" + options.policy +
                           " names the policy already");
  // Exactly one of the letter and --policy is set from here on, as neither and both were refused
  // above, so each spelling is tested.
  if (options.non_preemptive &&
      (options.policy_name == "llf" || options.policy_name == "muf" ||
       options.policy == 'l' || options.policy == 'm'))
    return refuse(
        app, "--non-preemptive: only fp, rm, dm and edf run non-preemptively");
  if (options.file.empty())
    return refuse(
        app, std::string("a task-set file must follow -") + options.policy);
  // Equal ticks pass: the last tick is inclusive, so they select one tick.
  if (options.from && options.to && *options.from > *options.to) {
    return refuse(app, "--from " + std::to_string(*options.from) +
                           " lies after --to " + std::to_string(*options.to));
  }
  // --width is looked up by count because its default of 1600 would hide whether it was given.
  bool shaping = options.from || options.to || app.count("--width") > 0;
  if (shaping && options.format != "svg")
    return refuse(
        app,
        "--from, --to and --width shape the picture: they need --format svg");
  parsed.run = true;
  parsed.options = options;
  return parsed;
}

}  // namespace tickplan
