// The command line of tickplan-analyze.
#ifndef TICKPLAN_ANALYZE_PROGRAM_H_
#define TICKPLAN_ANALYZE_PROGRAM_H_

#include <cstdio>

namespace tickplan {

/// Reads the set named on the command line, analyses it and writes the
/// report on `out` or into the file of -o; returns the exit status: 0, 1
/// for output that cannot be written, 2 for a bad command line, -1 (255)
/// for a file that tickplan refuses.
int analyze_program(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace tickplan

#endif  // TICKPLAN_ANALYZE_PROGRAM_H_
