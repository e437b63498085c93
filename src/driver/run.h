// The command line and the order of one run.
#ifndef TICKPLAN_DRIVER_RUN_H_
#define TICKPLAN_DRIVER_RUN_H_

namespace tickplan {

/// The usage text written for a malformed command line.
extern const char* const usage_text;

/// Checks the command line, chooses the policy, loads the task set, prints
/// its table and builds the run state; ends the run on every error.
void init_run(int argc, char** argv);

/// Carries out one whole run and returns its exit status.
int run_program(int argc, char** argv);

}  // namespace tickplan

#endif  // TICKPLAN_DRIVER_RUN_H_
