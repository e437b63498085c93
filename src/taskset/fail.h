// The one way a run ends early: a message on the run's error stream, then
// an exit status that the entry point returns.
#ifndef TICKPLAN_TASKSET_FAIL_H_
#define TICKPLAN_TASKSET_FAIL_H_

#include "taskset/output.h"

namespace tickplan {

/// Thrown to end a run; the entry point turns it into the exit status.
struct run_exit {
  int status;
};

/// Writes the formatted message to the error stream and ends the run with
/// status -1.
[[noreturn]] void fail(const char* format, ...) TICKPLAN_PRINTF(1, 2);

/// The message for memory that ran out anywhere in a run.
inline constexpr const char* OUT_OF_MEMORY = "Insufficient memory available";

/// What a program does instead when memory runs out; it must not return.
using out_of_memory_handler = void (*)();

/// Makes `handler` end every run that runs out of memory from now on, in
/// every thread; nullptr restores the default.
void set_out_of_memory_handler(out_of_memory_handler handler);

/// Ends the run for memory that ran out: through the program's handler
/// when it set one, else as fail() with the memory message.
[[noreturn]] void fail_out_of_memory();

/// Makes std::terminate, when it comes of memory that ran out (an exception
/// that could not be allocated, the emergency pool empty; a std::bad_alloc
/// that nothing caught), call the new handler instead, which in a program
/// ends the process with the memory message; any other std::terminate is
/// left to the handler before. Once per process.
void route_memory_terminate();

/// Flushes the output stream and returns `status`, or -1 after saying so on
/// the error stream when any output could not be written.
int finish_output(int status);

}  // namespace tickplan

#endif  // TICKPLAN_TASKSET_FAIL_H_
