#include "policies/policy_table.h"

#include <array>

#include "policies/edf.h"
#include "policies/llf.h"
#include "policies/muf.h"
#include "policies/rm.h"

namespace tickplan {

namespace {

// The laxity policies age a waiting task's laxity in every tick it is
// ready, the tick of its release included, before the dispatcher chooses.
// One added at the release makes up for that first ageing, so that a task
// chosen at once still shows its true slack.
constexpr int16_t AGED_AT_RELEASE = 1;

constexpr std::array<policy_row, 4> rows = {{
    {'r', POLICY_RM, "Rate Monotonic (RM)", "RM", rm_setup, select_first_ready, rm_finish, 0},
    {'e', POLICY_EDF, "Earliest-Deadline-First (EDF)", "EDF", edf_setup, select_first_ready, edf_finish, 0},
    {'l', POLICY_LLF, "Least-Laxity-First (LLF)", "LLF", llf_setup, llf_select, llf_finish, AGED_AT_RELEASE},
    {'m', POLICY_MUF, "Maximum-Urgency-First (MUF)", "MUF", muf_setup, muf_select, muf_finish, AGED_AT_RELEASE},
}};

char fold_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

const policy_row* find_policy(char letter) {
  for (const policy_row& row : rows) {
    if (row.letter == fold_lower(letter)) return &row;
  }
  return nullptr;
}

}  // namespace tickplan
