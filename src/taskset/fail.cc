#include "taskset/fail.h"

#include <cstdarg>
#include <cstdio>

#include "taskset/task.h"

namespace tickplan {

void fail(const char* format, ...) {
  // What was written so far stays written, and comes before the message.
  std::fflush(out_stream);
  std::va_list args;
  va_start(args, format);
  std::vfprintf(err_stream, format, args);
  va_end(args);
  std::fflush(err_stream);
  throw run_exit{-1};
}

int finish_output(int status) {
  if (std::fflush(out_stream) != 0 || std::ferror(out_stream)) {
    std::fputs("Write error on standard output\n", err_stream);
    std::fflush(err_stream);
    return -1;
  }
  return status;
}

}  // namespace tickplan
