// The tests a sweep applies to every set, and their verdicts.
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

/// Where the simulation tests start: one per policy, in the order of the
/// policy table.
inline constexpr std::size_t FIRST_SIMULATION = ANALYSIS_TESTS.size();

/// How many policies have a critical set, each with a test of its own.
inline constexpr std::size_t CRITICAL_COUNT = [] {
  std::size_t count = 0;
  for (const policy_row& p : POLICIES) count += p.has_critical_set;
  return count;
}();

/// Where the critical-set tests start, after the simulations.
inline constexpr std::size_t FIRST_CRITICAL = FIRST_SIMULATION + POLICY_COUNT;

/// How many tests there are: the analysis's, a simulation under each
/// policy, then one per policy with a critical set, in table order.
inline constexpr std::size_t TEST_COUNT = FIRST_CRITICAL + CRITICAL_COUNT;

/// The tests' names, in the order of every output.
inline constexpr std::array<const char*, TEST_COUNT> TEST_NAMES = [] {
  std::array<const char*, TEST_COUNT> names{};
  for (std::size_t k = 0; k < ANALYSIS_TESTS.size(); ++k)
    names[k] = ANALYSIS_TESTS[k];
  std::size_t critical = FIRST_CRITICAL;
  for (std::size_t k = 0; k < POLICY_COUNT; ++k) {
    names[FIRST_SIMULATION + k] = POLICIES[k].sweep_test;
    if (POLICIES[k].has_critical_set)
      names[critical++] = POLICIES[k].critical_test;
  }
  return names;
}();

/// What a sweep records of one set.
struct set_verdict {
  std::string utilisation;          ///< exact, "p/q"
  std::string utilisation_decimal;  ///< six decimals
  bool covers_hyperperiod = false;
  std::array<bool, TEST_COUNT> accepted{};  ///< in the order of TEST_NAMES
  /// A simulation with no miss whose run fell short of the policy's
  /// feasibility interval; its `accepted` is false.
  std::array<bool, TEST_COUNT> undecided{};
};

/// Decides one set; runs on any thread.
using set_decider = set_verdict (*)(const task_set& set);

/// The real tests: the exact analysis for the first four, a simulation
/// under each policy, which passes with no Deadline Failure and no lost
/// deadline up to MAXTIME (under MUF a HIGH task that does not fit runs
/// on), and for a policy with a critical set the same run once more
/// judged on that set alone: it passes when no task of the set fails or
/// loses a deadline. A simulation with no fault is undecided unless
/// MAXTIME reaches its policy's feasibility interval (intervals.h). Each
/// run stops at the first fault that decides it. Ends through the fail
/// path when a policy refuses the set.
set_verdict decide_set(const task_set& set);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_VERDICTS_H_
