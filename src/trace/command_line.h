// The command line of tickplan-trace: a policy letter and a file, as for
// tickplan, then options.
#ifndef TICKPLAN_TRACE_COMMAND_LINE_H_
#define TICKPLAN_TRACE_COMMAND_LINE_H_

#include <cstdint>
#include <optional>
#include <string>

namespace tickplan {

/// What the command line asks for.
struct trace_options {
  char policy = 0;          ///< e, l, m or r; 0 with --policy
  std::string policy_name;  ///< --policy: rm, dm, fp, edf, llf or muf
  bool non_preemptive = false;
  std::string file;             ///< the task-set file or model file
  std::string format = "svg";   ///< svg, csv, json or text
  std::optional<int64_t> from;  ///< first tick drawn
  std::optional<int64_t> to;    ///< last tick drawn
  int width = 1600;             ///< pixels of timeline at most
  std::string output;  ///< a file to write, or empty (or -) for standard output
};

/// The options, or, when the program ends here, what it prints and with
/// which status (help and version: 0; a bad command line: 2).
struct parsed_command_line {
  bool run = false;
  trace_options options;
  int status = 0;
  std::string out;  ///< for standard output
  std::string err;  ///< for standard error
};

/// Reads argv[1] and on.
parsed_command_line parse_command_line(int argc, const char* const* argv);

/// The usage line, ending in a line feed.
std::string trace_usage();

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_COMMAND_LINE_H_
