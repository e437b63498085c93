#include "taskset/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "taskset/run_state.h"

namespace tickplan {

// The text is formatted straight into the buffer when it fits there; a
// text longer than the whole buffer goes to the stream on its own, after
// what was gathered before it.
void out_printf(const char* format, ...) {
  if (run().out == nullptr) return;
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  std::size_t room = OUT_BUFFER_BYTES - run().out_used;
  int n = std::vsnprintf(run_space().out_bytes + run().out_used, room, format,
                         args);
  if (n >= 0 && static_cast<std::size_t>(n) < room) {
    run().out_used += static_cast<std::size_t>(n);
  } else if (n >= 0) {
    out_drain();
    if (static_cast<std::size_t>(n) < OUT_BUFFER_BYTES) {
      run().out_used = static_cast<std::size_t>(std::vsnprintf(
          run_space().out_bytes, OUT_BUFFER_BYTES, format, again));
    } else {
      std::vfprintf(run().out, format, again);
    }
  }
  va_end(again);
  va_end(args);
}

void out_write(const char* text, std::size_t size) {
  if (run().out == nullptr) return;
  if (size > OUT_BUFFER_BYTES - run().out_used) {
    out_drain();
    if (size > OUT_BUFFER_BYTES) {
      std::fwrite(text, 1, size, run().out);
      return;
    }
  }
  std::memcpy(run_space().out_bytes + run().out_used, text, size);
  run().out_used += size;
}

void out_drain() {
  if (run().out != nullptr && run().out_used != 0)
    std::fwrite(run_space().out_bytes, 1, run().out_used, run().out);
  run().out_used = 0;
}

void out_flush() {
  out_drain();
  if (run().out != nullptr) std::fflush(run().out);
}

}  // namespace tickplan
