// tickplan-convert: a task-set file, or a model file, written as a model
// file in TOML or JSON.
#ifndef TICKPLAN_CONVERT_PROGRAM_H_
#define TICKPLAN_CONVERT_PROGRAM_H_

#include <cstdio>

namespace tickplan {

/// The whole run of tickplan-convert on the words of `argv`, writing to
/// `out` and `err`; its exit status.
int convert_program(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace tickplan

#endif  // TICKPLAN_CONVERT_PROGRAM_H_
