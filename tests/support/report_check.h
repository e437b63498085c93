// Reads back a printed report and compares it with the result of the same
// run taken as data.
#ifndef TICKPLAN_TESTS_SUPPORT_REPORT_CHECK_H_
#define TICKPLAN_TESTS_SUPPORT_REPORT_CHECK_H_

#include <string>
#include <vector>

#include "driver/simulate.h"

namespace tickplan::testing {

/// What a printed report says of a run.
struct printed_report {
  std::vector<std::string> failure_lines;
  std::vector<std::string> lost_lines;
  std::string timeline;  ///< the pieces joined, runs blanked
  int ctx_switches = -1;
};

/// Splits a whole report of `tickplan` into the parts above.
inline printed_report read_report(const std::string& out) {
  printed_report report;
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = out.find('\n', from)) != std::string::npos;
       from = at + 1) {
    lines.push_back(out.substr(from, at - from));
  }
  std::size_t i = 0;
  for (; i < lines.size() && lines[i].rfind("TIMELINE: [", 0) != 0; ++i) {
    const std::string& line = lines[i];
    if (line.rfind("At ", 0) != 0) continue;
    if (line.find(", Deadline Failure") != std::string::npos)
      report.failure_lines.push_back(line);
    if (line.find(", will lose its deadline at ") != std::string::npos)
      report.lost_lines.push_back(line);
  }
  // Each piece: an empty line, the timeline piece and three scale rows.
  auto is_count = [&](std::size_t k) {
    return lines[k].find(" context switches") != std::string::npos;
  };
  for (++i; i + 4 < lines.size() && lines[i].empty() && !is_count(i + 1);
       i += 5) {
    report.timeline += lines[i + 1];
  }
  for (; i < lines.size(); ++i) {
    std::size_t end = lines[i].find(" context switches");
    if (end != std::string::npos)
      report.ctx_switches = std::stoi(lines[i].substr(0, end));
  }
  return report;
}

/// The timeline as the report shows it: each run of a letter by its first
/// tick, blanks after.
inline std::string blanked(const std::string& timeline) {
  std::string shown = timeline;
  for (std::size_t t = 1; t < timeline.size(); ++t) {
    if (timeline[t] == timeline[t - 1]) shown[t] = ' ';
  }
  return shown;
}

/// The line the report prints for a failure or lost event of the task.
inline std::string event_line(const run_event& e, const std::string& name) {
  std::string head = "At " + std::to_string(e.tick) + ": task " + e.task +
                     " (\"" + name + "\"), instance " +
                     std::to_string(e.instance);
  if (e.kind == event_kind::failure) return head + ", Deadline Failure";
  return head + ", will lose its deadline at " + std::to_string(e.deadline);
}

}  // namespace tickplan::testing

#endif  // TICKPLAN_TESTS_SUPPORT_REPORT_CHECK_H_
