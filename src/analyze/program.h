// The command line of tickplan-analyze.
#ifndef TICKPLAN_ANALYZE_PROGRAM_H_
#define TICKPLAN_ANALYZE_PROGRAM_H_

#include <cstdio>

namespace tickplan {

/// Reads the set named on the command line, analyses it and writes the
/// report on `out`; returns the exit status: 0, 2 for a bad command line,
/// -1 for a file that tickplan refuses or output that cannot be written.
int analyze_program(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace tickplan

#endif  // TICKPLAN_ANALYZE_PROGRAM_H_
