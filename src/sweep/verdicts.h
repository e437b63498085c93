// The eight tests a sweep applies to every set, and their verdicts.
#ifndef TICKPLAN_SWEEP_VERDICTS_H_
#define TICKPLAN_SWEEP_VERDICTS_H_

#include <array>
#include <string>

#include "policies/policy_table.h"
#include "taskset/task_set.h"

namespace tickplan {

/// The tests of the exact analysis, which come first.
inline constexpr std::array<const char*, 4> ANALYSIS_TESTS = {
    "ll", "hyperbolic", "rm-exact", "edf-exact"};

/// How many tests there are: the analysis's, then a simulation under each
/// policy, in the order of the policy table.
inline constexpr std::size_t TEST_COUNT = ANALYSIS_TESTS.size() + POLICY_COUNT;

/// The tests' names, in the order of every output.
inline constexpr std::array<const char*, TEST_COUNT> TEST_NAMES = [] {
  std::array<const char*, TEST_COUNT> names{};
  for (std::size_t k = 0; k < ANALYSIS_TESTS.size(); ++k)
    names[k] = ANALYSIS_TESTS[k];
  for (std::size_t k = 0; k < POLICY_COUNT; ++k)
    names[ANALYSIS_TESTS.size() + k] = POLICIES[k].sweep_test;
  return names;
}();

/// What a sweep records of one set.
struct set_verdict {
  std::string utilisation;          ///< exact, "p/q"
  std::string utilisation_decimal;  ///< six decimals
  bool covers_hyperperiod = false;
  std::array<bool, TEST_COUNT> accepted{};  ///< in the order of TEST_NAMES
};

/// Decides one set; runs on any thread.
using set_decider = set_verdict (*)(const task_set& set);

/// The real tests: the exact analysis for the first four, and a simulation
/// under each policy, which passes with no Deadline Failure and no lost
/// deadline up to MAXTIME (under MUF a HIGH task that does not fit runs
/// on). Ends through the fail path when a policy refuses the set.
set_verdict decide_set(const task_set& set);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_VERDICTS_H_
