// The table of policies: one row per option letter, which says all that the
// core and the programs need to know of a policy.
#ifndef TICKPLAN_POLICIES_POLICY_TABLE_H_
#define TICKPLAN_POLICIES_POLICY_TABLE_H_

#include <array>
#include <string>
#include <string_view>

#include "policies/edf.h"
#include "policies/llf.h"
#include "policies/muf.h"
#include "policies/rm.h"
#include "taskset/run_state.h"

namespace tickplan {

/// The laxity policies age a waiting task's laxity in every tick it is
/// ready, the tick of its release included, before the dispatcher chooses.
/// One added at the release makes up for that first ageing, so that a task
/// chosen at once still shows its true slack.
inline constexpr int16_t AGED_AT_RELEASE = 1;

/// Every policy, in the order of the sweep's runs.
// clang-format off
inline constexpr std::array POLICIES = std::to_array<policy_row>({
    {'r', "Rate Monotonic (RM)", "RM", "Rate Monotonic", false, "sim-rm", "#0072b2", "nabla", nullptr, rm_setup, rm_select, rm_finish, 0, false},
    {'e', "Earliest-Deadline-First (EDF)", "EDF", "Earliest Deadline First", false, "sim-edf", "#d55e00", "plus", nullptr, edf_setup, select_first_ready, edf_finish, 0, false},
    {'l', "Least-Laxity-First (LLF)", "LLF", "Least Laxity First", false, "sim-llf", "#cc79a7", "cross", nullptr, llf_setup, llf_select, llf_finish, AGED_AT_RELEASE, true},
    {'m', "Maximum-Urgency-First (MUF)", "MUF", "Maximum Urgency First", true, "sim-muf", "#9e8f00", "star", "muf-critical", muf_setup, muf_select, muf_finish, AGED_AT_RELEASE, true},
});
// clang-format on

/// How many policies there are.
inline constexpr std::size_t POLICY_COUNT = POLICIES.size();

/// The policy of the option letter (either case), or null for none.
const policy_row* find_policy(char letter);

/// Whether the policy of the letter splits the tasks into a critical set
/// served first and the others; false for no policy.
bool has_critical_set(char letter);

/// The rows in the alphabetical order of their letters, as usage texts
/// list them.
std::array<const policy_row*, POLICY_COUNT> policies_by_letter();

/// The letters in alphabetical order, each after `prefix`, with `between`
/// between two and `last_between` before the last: "-e, -l, -m or -r".
std::string policy_letters(std::string_view prefix, std::string_view between,
                           std::string_view last_between);

/// tickplan's usage text: the command and a line per policy.
const char* tickplan_usage();

}  // namespace tickplan

#endif  // TICKPLAN_POLICIES_POLICY_TABLE_H_
