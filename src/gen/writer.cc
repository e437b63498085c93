#include "gen/writer.h"

#include <cerrno>
#include <cstring>

namespace tickplan {

std::string task_set_text(const task_set& set, const std::string& comment) {
  std::string text = "CONFIGURATION FILE:\n";
  if (!comment.empty()) text += "; " + comment + "\n";
  text += "start:\n";
  text += "test set: " + set.name + "\n";
  text += "MAXTIME: " + std::to_string(set.max_time) + "\n";
  text += "Number of Application Tasks: " + std::to_string(set.tasks.size()) + "\n";
  text += "application tasks description:\n";
  text += "Name Criticality Period Execution_time\n";
  for (const task_spec& t : set.tasks) {
    text += t.name + ", " + (t.critical ? "HIGH" : "low") + ", " + std::to_string(t.period) +
            ", " + std::to_string(t.exec_time) + ".\n";
  }
  text += "end.\n";
  return text;
}

bool write_whole_file(const std::string& path, const std::string& text, const char* program, std::FILE* err) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(err, "%s: cannot write %s: %s\n", program, path.c_str(), std::strerror(errno));
    return false;
  }
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  written = std::fclose(file) == 0 && written;
  if (!written) std::fprintf(err, "%s: cannot write %s: %s\n", program, path.c_str(), std::strerror(errno));
  return written;
}

}  // namespace tickplan
