// The table of policies: one row per option letter.
#ifndef TICKPLAN_POLICIES_POLICY_TABLE_H_
#define TICKPLAN_POLICIES_POLICY_TABLE_H_

#include "taskset/run_state.h"

namespace tickplan {

/// The policy of the option letter (either case), or null for none.
const policy_row* find_policy(char letter);

}  // namespace tickplan

#endif  // TICKPLAN_POLICIES_POLICY_TABLE_H_
