// The command line of tickplan-sweep.
#ifndef TICKPLAN_SWEEP_PROGRAM_H_
#define TICKPLAN_SWEEP_PROGRAM_H_

#include <cstdio>

namespace tickplan {

/// Runs the sweep the command line describes, or with `merge` first, joins
/// the shards' results; returns the exit status: 0, 2 for a bad command
/// line, 1 when the work fails (a missing or incomplete shard, say).
int sweep_program(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_PROGRAM_H_
