// The task-set reader alone on arbitrary bytes: it returns a set that a
// run accepts, or refuses through the fail path with a message, and reads
// the same bytes the same way every time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../support/capture.h"
#include "fuzz_input.h"
#include "taskset/fail.h"
#include "taskset/loader.h"
#include "taskset/run_state.h"

namespace {

using namespace tickplan;
using tickplan::testing::expect;

// The set the file holds, or none with the message when it is refused.
struct reading {
  bool accepted = false;
  task_set set;
  std::string message;
};

reading read_once(const std::string& path) {
  tickplan::testing::capture err;
  std::FILE* err_stream = tickplan::testing::open_capture(err);
  reading r;
  try {
    r.set = read_task_set(path.c_str(), err_stream);
    r.accepted = true;
  } catch (const run_exit& e) {
    expect(e.status == -1, "a refusal has status -1");
  }
  std::fclose(err_stream);
  r.message = err.text;
  return r;
}

// A name as the reader may hand it on: short enough, and one line.
bool good_name(const std::string& name) {
  return name.size() <= MAX_NAME_LEN && name.find('\n') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

void check_set(const task_set& set) {
  expect(good_name(set.name), "the set name fits");
  expect(set.max_time >= 0 && set.max_time <= LAST_TICK, "MAXTIME in range");
  expect(!set.tasks.empty() && set.tasks.size() <= MAX_TASKS, "1 to 24 tasks");
  for (const task_entry& t : set.tasks) {
    expect(good_name(t.name), "a task name fits");
    expect(t.exec_time >= 1 && t.exec_time <= t.period,
           "1 <= execution time <= period");
    long last_release = set.max_time / t.period * t.period;
    expect(last_release + t.period <= LAST_TIME,
           "every deadline within the time range");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static tickplan::testing::memory_file file;
  file.assign(data, size);
  reading first = read_once(file.path());
  expect(first.accepted == first.message.empty(),
         "a message exactly when the file is refused");
  if (first.accepted) check_set(first.set);

  reading again = read_once(file.path());
  expect(again.accepted == first.accepted && again.message == first.message,
         "the same bytes read the same way");
  if (first.accepted) {
    expect(again.set.name == first.set.name &&
               again.set.max_time == first.set.max_time &&
               again.set.tasks.size() == first.set.tasks.size(),
           "the same set twice");
  }
  return 0;
}
