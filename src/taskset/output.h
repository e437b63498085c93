// Writing to the run's output stream. A run without an output stream (a
// run driven from code) prints nothing and spends nothing formatting.
#ifndef TICKPLAN_TASKSET_OUTPUT_H_
#define TICKPLAN_TASKSET_OUTPUT_H_

#include <cstddef>

/// Lets the compiler check a printf-style format against its arguments.
#define TICKPLAN_PRINTF(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))

namespace tickplan {

/// Whether the run prints at all.
bool printing();
/// Prints the formatted text on the run's output stream, if it has one.
void out_printf(const char* format, ...) TICKPLAN_PRINTF(1, 2);
/// Writes the bytes to the run's output stream, if it has one.
void out_write(const char* text, std::size_t size);

}  // namespace tickplan

#endif  // TICKPLAN_TASKSET_OUTPUT_H_
