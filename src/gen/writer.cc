/*
 * Renders a task set as the text of a configuration file, header lines first, then one line per
 * task in the set's order.
 */
#include "gen/writer.h"

namespace tickplan {

std::string task_set_text(const task_set& set, const std::string& comment) {
  std::string text = "CONFIGURATION FILE:\n";
  // Only the start gets the "; " mark, so the comment must be a single line.
  if (!comment.empty()) text += "; " + comment + "\n";
  text += "start:\n";
  text += "test set: " + set.name + "\n";
  text += "MAXTIME: " + std::to_string(set.max_time) + "\n";
  text +=
      "Number of Application Tasks: " + std::to_string(set.tasks.size()) + "\n";
  text += "application tasks description:\n";
  text += "Name Criticality Period Execution_time\n";
  for (const task_entry& t : set.tasks) {
    // A critical task t1 with period 100 and execution time 7 gives "t1, HIGH, 100, 7."
    text += t.name + ", " + (t.critical ? "HIGH" : "low") + ", " +
            std::to_string(t.period) + ", " + std::to_string(t.exec_time) +
            ".\n";
  }
  text += "end.\n";
  return text;
}

}  // namespace tickplan
