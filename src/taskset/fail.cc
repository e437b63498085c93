#include "taskset/fail.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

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

namespace {

std::terminate_handler terminate_before = nullptr;

// Whether std::terminate was called because memory ran out: the exception
// it ends for is a std::bad_alloc, or, with none, one that could not be
// allocated, when a small allocation fails now too. Nothing here throws
// or needs the memory that is short.
bool terminated_for_memory() {
  if (const std::type_info* type = abi::__cxa_current_exception_type())
    return *type == typeid(std::bad_alloc) ||
           *type == typeid(std::bad_array_new_length);
  void* probe = std::malloc(64);
  std::free(probe);
  return probe == nullptr;
}

[[noreturn]] void on_terminate() {
  if (terminated_for_memory()) {
    if (std::new_handler handler = std::get_new_handler()) handler();
  }
  if (terminate_before != nullptr) terminate_before();
  std::abort();
}

}  // namespace

void route_memory_terminate() {
  static std::atomic<bool> routed{false};
  if (!routed.exchange(true))
    terminate_before = std::set_terminate(on_terminate);
}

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
