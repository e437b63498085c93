// The program tickplan-trace as a function, so that tests can run it in
// the same process.
#ifndef TICKPLAN_TRACE_TRACE_H_
#define TICKPLAN_TRACE_TRACE_H_

#include <cstdio>

namespace tickplan {

/// Runs tickplan-trace with the command line, writing to `out` and `err`;
/// returns its exit status (0, 1 for output that could not be written, 2
/// for a bad command line, -1 (255) for a file that tickplan refuses).
int run_trace(int argc, const char* const* argv, std::FILE* out = stdout,
              std::FILE* err = stderr);

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_TRACE_H_
