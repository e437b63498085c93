/*
 * Ends a run by throwing run_exit after its message, or turns a failed output write into status
 * -1; the out-of-memory handler is one atomic shared by all threads.
 */
#include "taskset/fail.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "taskset/run_state.h"

namespace tickplan {

void fail(const char* format, ...) {
  // What was written so far stays written, and comes before the message.
  out_flush();
  if (run().err != nullptr) {
    std::va_list args;
    va_start(args, format);
    std::vfprintf(run().err, format, args);
    va_end(args);
    std::fflush(run().err);
  }
  throw run_exit{-1};
}

namespace {

std::atomic<out_of_memory_handler> memory_handler{nullptr};

}  // namespace

void set_out_of_memory_handler(out_of_memory_handler handler) {
  memory_handler.store(handler);
}

void fail_out_of_memory() {
  // Loaded once, so a concurrent reset to nullptr cannot fall between test and call.
  if (out_of_memory_handler handler = memory_handler.load()) handler();
  fail("%s", OUT_OF_MEMORY);
}

int finish_output(int status) {
  if (run().out == nullptr) return status;
  out_drain();
  // An earlier fwrite may have failed though this flush succeeds, so the lasting error indicator
  // counts too.
  if (std::fflush(run().out) != 0 || std::ferror(run().out)) {
    if (run().err != nullptr) {
      std::fputs("Write error on standard output\n", run().err);
      std::fflush(run().err);
    }
    return -1;
  }
  return status;
}

}  // namespace tickplan
