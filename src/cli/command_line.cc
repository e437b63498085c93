/*
 * Gives command-line programs one way to parse, to answer --help and --version, and to word their
 * errors. A program calls `set_up_command_line` on its app and then `parse_command_line`, which
 * returns -1 to go on or an exit status to stop with. Refusals by CLI11 pass through
 * `parse_error_message` and leftover words through `extra_word_message`; both end in
 * `usage_error`, which adds the usage line. `one_of` words its refusals in a form that
 * `parse_error_message` reads back, so the two must change together.
 */
#include "cli/command_line.h"

#include <regex>

#include "cli/standard_output.h"

namespace tickplan {

namespace {

// The program's own name: "tickplan-sweep" for "tickplan-sweep merge".
std::string program_name(const CLI::App& app) {
  // Without a blank `find` gives npos, and `substr` then takes the whole name.
  const std::string& name = app.get_name();
  return name.substr(0, name.find(' '));
}

// What a value of the option's type looks like, after "expected".
std::string expected_value(const CLI::App& app, const std::string& name) {
  const CLI::Option* option = app.get_option_no_throw(name);
  // A name the app does not know gives a null option and an empty type, which ends as "another
  // value".
  std::string type = option != nullptr ? option->get_type_name() : "";
  if (type == "INT") return "a whole number";
  if (type == "UINT") return "a whole number from 0";
  if (type == "FLOAT") return "a number";
  return type.empty() ? "another value" : type;
}

// CLI11's own words with a small first letter, for a refusal it words
// in a way none of the cases below knows.
std::string lowered(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] += 'a' - 'A';
  return text;
}

// 0 when the output got out, else FAILURE_STATUS after saying so.
int written(const CLI::App& app, const std::string& text, std::FILE* out,
            std::FILE* err) {
  std::string program = program_name(app);
  return write_standard_output(text, out, err, program.c_str())
             ? SUCCESS_STATUS
             : FAILURE_STATUS;
}

}  // namespace

void set_up_command_line(CLI::App& app, reads_task_sets reads,
                         const std::string& epilogue) {
  std::string program = program_name(app);
  app.set_version_flag("--version", program + " " + TICKPLAN_VERSION);
  std::string statuses =
      reads == reads_task_sets::yes
          ? "Exit status: 0 done; 1 a failure, such as output that cannot be written; 2 a bad command line; 255 a task-set file that tickplan's reader refuses."
          : "Exit status: 0 done; 1 a failure, such as output that cannot be written; 2 a bad command line.";
  std::string footer = epilogue.empty() ? "" : epilogue + "\n\n";
  app.footer(footer + statuses + "\nSee " + program + "(1) for more.");
}

int parse_command_line(CLI::App& app, int argc, const char* const* argv,
                       std::FILE* out, std::FILE* err) {
  // Words CLI11 does not know are refused below, in our words.
  app.allow_extras();
  try {
    // CLI11 reports requests for help and version by throwing, and both classes derive from
    // `ParseError`. Their handlers must stand before the general one; behind it, --help would come
    // out as a usage error.
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion& version) {
    return written(app, std::string(version.what()) + "\n", out, err);
  } catch (const CLI::CallForHelp&) {
    return written(app, app.help(), out, err);
  } catch (const CLI::ParseError& error) {
    return usage_error(app, parse_error_message(app, error), err);
  }
  std::string extra = extra_word_message(app.remaining());
  if (!extra.empty()) return usage_error(app, extra, err);
  return -1;
}

namespace {

// The usage line and where to find more.
std::string hint_text(const CLI::App& app) {
  // The plain line serves an app whose formatter is not a `CLI::Formatter`, for which the cast
  // gives null.
  std::string usage = "Usage: " + app.get_name() + " [OPTIONS]\n";
  if (auto formatter =
          std::dynamic_pointer_cast<CLI::Formatter>(app.get_formatter())) {
    usage = formatter->make_usage(&app, app.get_name());
  }
  return usage + "Run '" + app.get_name() + " --help' for more information.\n";
}

}  // namespace

std::string usage_error_text(const CLI::App& app, const std::string& message) {
  return app.get_name() + ": " + message + "\n" + hint_text(app);
}

int usage_hint(const CLI::App& app, std::FILE* err) {
  std::fputs(hint_text(app).c_str(), err);
  return USAGE_STATUS;
}

int usage_error(const CLI::App& app, const std::string& message,
                std::FILE* err) {
  std::fputs(usage_error_text(app, message).c_str(), err);
  return USAGE_STATUS;
}

int failure(const char* program, const std::string& message, std::FILE* err) {
  std::fprintf(err, "%s: %s\n", program, message.c_str());
  return FAILURE_STATUS;
}

// CLI11 says what is wrong in texts of a few fixed forms; each is read
// back here and said again in the one form of every other message.
std::string parse_error_message(const CLI::App& app,
                                const CLI::ParseError& error) {
  // `regex_match` has to fit the whole text, and the first form that fits wins. A text that fits
  // none is passed on nearly as it stands, so an unfamiliar wording costs uniformity, not the
  // message.
  std::string what = error.what();
  std::smatch part;
  if (std::regex_match(what, part, std::regex("(.+) is required")))
    return "missing " + part[1].str();
  if (std::regex_match(what, part,
                       std::regex("Could not convert: (\\S+) = (.*)")) ||
      std::regex_match(
          what, part,
          std::regex("The value (.*) is not an allowed value for (\\S+)"))) {
    // The two forms give option and value in opposite orders. "Could not convert: --runs = x" has
    // the option first, so for an INT option the result is "--runs x: expected a whole number".
    bool name_first = what.rfind("Could", 0) == 0;
    std::string name = part[name_first ? 1 : 2];
    std::string value = part[name_first ? 2 : 1];
    return name + " " + value + ": expected " + expected_value(app, name);
  }
  if (std::regex_match(
          what, part,
          std::regex("(\\S+): Value (.*) not in range (.*) to (.*)")))
    return part[1].str() + " " + part[2].str() + ": expected " + part[3].str() +
           " to " + part[4].str();
  // Fits the refusals of `one_of`: "--format: xml: expected text or json" becomes "--format xml:
  // expected text or json".
  if (std::regex_match(what, part, std::regex("(\\S+): (.*): expected (.*)")))
    return part[1].str() + " " + part[2].str() + ": expected " + part[3].str();
  if (std::regex_match(what, part,
                       std::regex("(\\S+): \\d+ required .* missing")))
    return part[1].str() + " needs a value";
  if (std::regex_match(
          what, part,
          std::regex("(\\S+): At Most \\d+ required but received \\d+")))
    return part[1].str() + " is given more than once";
  if (std::regex_match(what, part, std::regex("(\\S+) excludes (\\S+)")))
    return part[1].str() + " and " + part[2].str() + " exclude each other";
  return lowered(what);
}

std::string extra_word_message(const std::vector<std::string>& extras) {
  if (extras.empty()) return "";
  const std::string& word = extras.front();
  // Only the first leftover word is reported. A lone "-" is called an argument, not an option.
  bool option = word.size() > 1 && word[0] == '-';
  return (option ? "unknown option '" : "unexpected argument '") + word + "'";
}

CLI::Validator one_of(const std::vector<std::string>& words) {
  std::string expected = "expected ";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) expected += i + 1 == words.size() ? " or " : ", ";
    expected += words[i];
  }
  // Position 9 is just after "expected ". Two words give "expected a or b", three give "expected
  // one of a, b or c".
  if (words.size() > 2) expected.insert(9, "one of ");
  return CLI::Validator(
      [words, expected](std::string& text) -> std::string {
        for (const std::string& word : words)
          if (text == word) return "";
        return text + ": " + expected;
      },
      "", "one of");
}

}  // namespace tickplan
