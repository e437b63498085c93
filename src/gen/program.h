// The command line of tickplan-gen.
#ifndef TICKPLAN_GEN_PROGRAM_H_
#define TICKPLAN_GEN_PROGRAM_H_

#include <cstdio>

namespace tickplan {

/// Makes the sets that the command line asks for, one on `out` or each in
/// its own file; returns the exit status: 0, 2 for a bad command line, 1
/// when a set cannot be made or written.
int gen_program(int argc, char** argv, std::FILE* out, std::FILE* err);

/// gen_program without the memory rule, for a caller that lives on when
/// memory runs out (the Python module): a failed allocation throws
/// std::bad_alloc to it instead of ending the process.
int gen_command(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace tickplan

#endif  // TICKPLAN_GEN_PROGRAM_H_
