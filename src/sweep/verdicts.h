// The nine tests a sweep applies to every set, and their verdicts.
#ifndef TICKPLAN_SWEEP_VERDICTS_H_
#define TICKPLAN_SWEEP_VERDICTS_H_

#include <array>
#include <string>

#include "taskset/task_set.h"

namespace tickplan {

/// How many tests there are.
inline constexpr std::size_t TEST_COUNT = 9;

/// The tests' names, in the order of every output.
inline constexpr std::array<const char*, TEST_COUNT> TEST_NAMES = {
    "ll",     "hyperbolic", "rm-exact", "edf-exact",   "sim-rm",
    "sim-edf", "sim-llf",   "sim-muf",  "muf-critical"};

/// Where the simulation tests start in TEST_NAMES.
inline constexpr std::size_t FIRST_SIMULATION = 4;

/// What a sweep records of one set.
struct set_verdict {
  std::string utilisation;          ///< exact, "p/q"
  std::string utilisation_decimal;  ///< six decimals
  bool covers_hyperperiod = false;
  std::array<bool, TEST_COUNT> accepted{};  ///< in the order of TEST_NAMES
};

/// Decides one set; runs on any thread.
using set_decider = set_verdict (*)(const task_set& set);

/// The real tests: the exact analysis for the first four, a simulation
/// under each policy, which passes with no Deadline Failure and no lost
/// deadline up to MAXTIME (under MUF a HIGH task that does not fit runs
/// on), and the MUF run once more for its critical set alone, which passes
/// when no task of that set fails or loses a deadline. Each simulation
/// stops at the first fault that decides it. Ends through the fail path
/// when a policy refuses the set.
set_verdict decide_set(const task_set& set);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_VERDICTS_H_
