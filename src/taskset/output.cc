#include "taskset/output.h"

#include <cstdarg>
#include <cstdio>

#include "taskset/run_state.h"

namespace tickplan {

bool printing() { return run.out != nullptr; }

void out_printf(const char* format, ...) {
  if (run.out == nullptr) return;
  std::va_list args;
  va_start(args, format);
  std::vfprintf(run.out, format, args);
  va_end(args);
}

void out_write(const char* text, std::size_t size) {
  if (run.out != nullptr) std::fwrite(text, 1, size, run.out);
}

}  // namespace tickplan
