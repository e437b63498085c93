// The conventions that every companion program keeps on its command line:
// the exit statuses, the form of a message, and one CLI11 set-up that gives
// --help, --version and the refusals of a bad command line the same form
// in every program.
#ifndef TICKPLAN_CLI_COMMAND_LINE_H_
#define TICKPLAN_CLI_COMMAND_LINE_H_

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/memory.h"

namespace tickplan {

/// The run did what was asked, or printed --help or --version.
inline constexpr int SUCCESS_STATUS = 0;
/// Every failure but the two below: output that could not be written, a
/// refused merge, memory that ran out.
inline constexpr int FAILURE_STATUS = 1;
/// A bad command line: an unknown option, a missing or bad value.
inline constexpr int USAGE_STATUS = 2;
/// A task-set file that tickplan's reader refuses, as tickplan's own -1.
inline constexpr int READER_STATUS = 255;

static_assert(MEMORY_STATUS == FAILURE_STATUS,
              "running out of memory is one of the other failures");

/// Which statuses a program can end with, for the help's closing lines.
enum class reads_task_sets { no, yes };

/// Sets up `app` as every companion's: the version flag with the package's
/// version, and after the help the exit statuses and the manual page.
/// `epilogue` (may be empty) comes first in the help's closing lines.
void set_up_command_line(CLI::App& app, reads_task_sets reads,
                         const std::string& epilogue);

/// Parses the words after argv[0]. Returns -1 when the program goes on;
/// otherwise the exit status, after the help or the version on `out`
/// (SUCCESS_STATUS, or FAILURE_STATUS when it could not be written) or
/// after a refusal on `err` (USAGE_STATUS).
int parse_command_line(CLI::App& app, int argc, const char* const* argv,
                       std::FILE* out, std::FILE* err);

/// The refusal of a bad command line: "PROGRAM: MESSAGE", the usage line
/// and where to find more, each ending in a line feed.
std::string usage_error_text(const CLI::App& app, const std::string& message);

/// Writes the usage line and where to find more to `err`, after a message
/// the caller wrote; USAGE_STATUS.
int usage_hint(const CLI::App& app, std::FILE* err);

/// Writes usage_error_text to `err`; USAGE_STATUS.
int usage_error(const CLI::App& app, const std::string& message,
                std::FILE* err);

/// Writes "PROGRAM: MESSAGE" to `err`; FAILURE_STATUS.
int failure(const char* program, const std::string& message, std::FILE* err);

/// What a CLI11 refusal says, in the programs' own words: "OPTION VALUE:
/// expected ...", "missing OPTION", "unknown option 'WORD'".
std::string parse_error_message(const CLI::App& app,
                                const CLI::ParseError& error);

/// The first word left over after a parse, as a refusal; empty when none.
std::string extra_word_message(const std::vector<std::string>& extras);

/// Accepts one of the words; refuses any other as "VALUE: expected one of
/// A, B or C".
CLI::Validator one_of(const std::vector<std::string>& words);

}  // namespace tickplan

#endif  // TICKPLAN_CLI_COMMAND_LINE_H_
