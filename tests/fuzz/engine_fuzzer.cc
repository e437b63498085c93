// The engine against tickplan's core on sets made from arbitrary bytes:
// the first byte chooses the policy (bits 0-1: r, e, l, m), the next two
// MAXTIME, then each three bytes a task (period, execution time, HIGH).
// The set goes to simulate() and, converted to a model, to the engine;
// the two must agree in every job, event, tick and context switch.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../support/engine_compare.h"
#include "fuzz_input.h"

namespace {

using namespace tickplan;

// The set of the bytes, its runs kept within the fuzzing budget and within
// what the core accepts (every deadline within 16 bits).
bool make_set(const uint8_t* data, std::size_t size, task_set& set) {
  if (size < 6) return false;
  set.name = "fuzzed";
  set.max_time = static_cast<int16_t>((data[1] | data[2] << 8) % 32767);
  for (std::size_t at = 3; at + 2 < size && set.tasks.size() < MAX_TASKS;
       at += 3) {
    task_entry t;
    t.name = std::string("t") + task_letter(set.tasks.size());
    // Short periods most of the time, for ties; up to 2^12 otherwise.
    t.period = static_cast<int16_t>(
        data[at] & 0x80 ? 1 + ((data[at] & 0x7f) << 5 | data[at + 1] >> 3)
                        : 1 + (data[at] & 0x1f));
    t.exec_time = static_cast<int16_t>(1 + data[at + 1] % t.period);
    t.critical = (data[at + 2] & 1) != 0;
    set.tasks.push_back(t);
  }
  if (set.tasks.empty()) return false;
  for (const task_entry& t : set.tasks) {
    if (set.max_time / t.period * t.period + t.period > 32767) return false;
  }
  return tickplan::testing::within_fuzz_budget(set);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  task_set set;
  if (!make_set(data, size, set)) return 0;
  const char letter = "relm"[data[0] & 0x03];
  std::string difference = engine_difference(set, letter);
  if (!difference.empty()) {
    std::fprintf(
        stderr,
        "property failed: the engine differs from the core under %c: %s\n",
        letter, difference.c_str());
    std::abort();
  }
  return 0;
}
