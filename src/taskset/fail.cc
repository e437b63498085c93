#include "taskset/fail.h"

#include <cstdarg>
#include <cstdio>

#include "taskset/run_state.h"

namespace tickplan {

void fail(const char* format, ...) {
  // What was written so far stays written, and comes before the message.
  out_flush();
  if (run.err != nullptr) {
    std::va_list args;
    va_start(args, format);
    std::vfprintf(run.err, format, args);
    va_end(args);
    std::fflush(run.err);
  }
  throw run_exit{-1};
}

int finish_output(int status) {
  if (run.out == nullptr) return status;
  out_drain();
  if (std::fflush(run.out) != 0 || std::ferror(run.out)) {
    if (run.err != nullptr) {
      std::fputs("Write error on standard output\n", run.err);
      std::fflush(run.err);
    }
    return -1;
  }
  return status;
}

}  // namespace tickplan
