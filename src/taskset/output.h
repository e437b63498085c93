// Writing to the run's output stream. The report's bytes gather in the
// run's one output buffer and go to the stream a full buffer at a time, and
// whenever the stream must be up to date (before an error message, before a
// question, at the end). A run without an output stream (a run driven from
// code) prints nothing and spends nothing formatting.
#ifndef TICKPLAN_TASKSET_OUTPUT_H_
#define TICKPLAN_TASKSET_OUTPUT_H_

#include <cstddef>

#include "taskset/run_state.h"

/// Lets the compiler check a printf-style format against its arguments.
#define TICKPLAN_PRINTF(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))

namespace tickplan {

/// Whether the run prints at all.
inline bool printing() {
  return run().out != nullptr;
}
/// Prints the formatted text on the run's output stream, if it has one.
void out_printf(const char* format, ...) TICKPLAN_PRINTF(1, 2);
/// Writes the bytes to the run's output stream, if it has one.
void out_write(const char* text, std::size_t size);
/// Hands the gathered bytes to the output stream; a failed write shows in
/// the stream's error indicator.
void out_drain();
/// Room for `size` bytes (at most OUT_BUFFER_BYTES) at the end of the
/// output buffer, which is handed to the stream first when it lacks that
/// room; the caller writes there and then calls `out_commit`. Only for a
/// run that prints.
inline char* out_room(std::size_t size) {
  if (size > run().out_capacity - run().out_used) out_drain();
  return run().out_base + run().out_used;
}
/// Takes the bytes written at `out_room` up to `end` into the output.
inline void out_commit(char* end) {
  run().out_used = static_cast<std::size_t>(end - run().out_base);
}
/// Hands the gathered bytes to the output stream and flushes it.
void out_flush();

/// For as long as it lives, a run that prints gathers its report in a
/// buffer of LARGE_OUT_BUFFER_BYTES on the heap, so that the stream is
/// written in larger pieces; where that memory is not to be had, in the
/// run's own buffer as before. Made before the run writes anything; at its
/// end whatever is gathered goes to the stream. The bytes are the same
/// either way.
class larger_output {
 public:
  larger_output();
  ~larger_output();
  larger_output(const larger_output&) = delete;
  larger_output& operator=(const larger_output&) = delete;

 private:
  char* bytes_ = nullptr;
};

}  // namespace tickplan

#endif  // TICKPLAN_TASKSET_OUTPUT_H_
