// A task set held in memory: what the reader takes from a file, or what
// code builds, before any run state exists.
#ifndef TICKPLAN_TASKSET_TASK_SET_H_
#define TICKPLAN_TASKSET_TASK_SET_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tickplan {

/// One task as the file declares it; its letter is 'a' + its index.
struct task_entry {
  std::string name;
  bool critical = false;
  int16_t period = 0;
  int16_t exec_time = 0;
};

/// A whole set, tasks in file order.
struct task_set {
  std::string name;
  int16_t max_time = 0;
  std::vector<task_entry> tasks;
};

/// The letter of the task at `index` in file order.
inline char task_letter(std::size_t index) {
  return static_cast<char>('a' + index);
}

}  // namespace tickplan

#endif  // TICKPLAN_TASKSET_TASK_SET_H_
