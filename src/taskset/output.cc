#include "taskset/output.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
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
  std::size_t room = run().out_capacity - run().out_used;
  int n = std::vsnprintf(run().out_base + run().out_used, room, format, args);
  if (n >= 0 && static_cast<std::size_t>(n) < room) {
    run().out_used += static_cast<std::size_t>(n);
  } else if (n >= 0) {
    out_drain();
    if (static_cast<std::size_t>(n) < run().out_capacity) {
      run().out_used = static_cast<std::size_t>(
          std::vsnprintf(run().out_base, run().out_capacity, format, again));
    } else {
      std::vfprintf(run().out, format, again);
    }
  }
  va_end(again);
  va_end(args);
}

void out_write(const char* text, std::size_t size) {
  if (run().out == nullptr) return;
  if (size > run().out_capacity - run().out_used) {
    out_drain();
    if (size > run().out_capacity) {
      std::fwrite(text, 1, size, run().out);
      return;
    }
  }
  std::memcpy(run().out_base + run().out_used, text, size);
  run().out_used += size;
}

void out_drain() {
  if (run().out != nullptr && run().out_used != 0)
    std::fwrite(run().out_base, 1, run().out_used, run().out);
  run().out_used = 0;
}

void out_flush() {
  out_drain();
  if (run().out != nullptr) std::fflush(run().out);
}

// The memory comes from malloc, which, unlike operator new, calls no
// handler that would end a companion's run where this run can do without.
larger_output::larger_output() {
  if (run().out == nullptr) return;
  assert(run().out_used == 0 && run().out_base == run_space().out_bytes);
  bytes_ = static_cast<char*>(std::malloc(LARGE_OUT_BUFFER_BYTES));
  if (bytes_ == nullptr) return;
  run().out_base = bytes_;
  run().out_capacity = LARGE_OUT_BUFFER_BYTES;
}

larger_output::~larger_output() {
  if (bytes_ == nullptr) return;
  // A run that began anew since has its own buffer already.
  if (run().out_base == bytes_) {
    out_drain();
    run().out_base = run_space().out_bytes;
    run().out_capacity = OUT_BUFFER_BYTES;
  }
  std::free(bytes_);
}

}  // namespace tickplan
