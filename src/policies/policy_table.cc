/*
 * Finds policy rows by option letter and lists the letters alphabetically for usage texts. The
 * usage text itself is built during compilation: usage_length counts its characters, make_usage
 * fills an array of that size plus one, and tickplan_usage returns a pointer to it. Both steps
 * must describe the same layout, so a change to one needs the other.
 */
#include "policies/policy_table.h"

#include <algorithm>

namespace tickplan {

namespace {

char fold_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr std::size_t text_length(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

constexpr std::string_view USAGE_HEAD = "Usage:\ttickplan -[";
constexpr std::string_view USAGE_COMMAND_END = "] <testvect.name>\n\nwhere";

// The letters in alphabetical order.
constexpr std::array<char, POLICY_COUNT> sorted_letters() {
  std::array<char, POLICY_COUNT> letters{};
  for (std::size_t k = 0; k < POLICY_COUNT; ++k)
    letters[k] = POLICIES[k].letter;
  std::sort(letters.begin(), letters.end());
  return letters;
}

constexpr const policy_row& row_of(char letter) {
  // The search has no end test, so the letter must be in the table, as those from sorted_letters
  // are.
  std::size_t k = 0;
  while (POLICIES[k].letter != letter) ++k;
  return POLICIES[k];
}

// The length of the usage text: "-[e|l|m|r]", then "\tx\tdisplay name\n"
// per policy.
constexpr std::size_t usage_length() {
  // Four policies take 2 * 4 - 1 = 7 characters here: four letters and three bars.
  std::size_t n =
      USAGE_HEAD.size() + 2 * POLICY_COUNT - 1 + USAGE_COMMAND_END.size();
  // Three for tab, letter and tab, one for the newline: the 19 characters of "Rate Monotonic (RM)"
  // add 23.
  for (const policy_row& row : POLICIES)
    n += 3 + text_length(row.display_name) + 1;
  return n;
}

// The usage text, made when the program is compiled so that a refused
// command line needs no memory.
constexpr std::array<char, usage_length() + 1> make_usage() {
  // Zero-filled, so the one extra element stays the terminating null.
  std::array<char, usage_length() + 1> text{};
  std::size_t at = 0;
  auto put = [&](std::string_view part) {
    for (char c : part) text[at++] = c;
  };
  put(USAGE_HEAD);
  for (char letter : sorted_letters()) {
    if (letter != sorted_letters()[0]) put("|");
    text[at++] = letter;
  }
  put(USAGE_COMMAND_END);
  for (char letter : sorted_letters()) {
    text[at++] = '\t';
    text[at++] = letter;
    text[at++] = '\t';
    put(row_of(letter).display_name);
    text[at++] = '\n';
  }
  return text;
}

// Being constexpr, a write past the array's end would stop the build.
constexpr std::array<char, usage_length() + 1> USAGE = make_usage();

}  // namespace

const policy_row* find_policy(char letter) {
  for (const policy_row& row : POLICIES) {
    // Only the argument is folded, so letters in the table must be lower case.
    if (row.letter == fold_lower(letter)) return &row;
  }
  return nullptr;
}

bool has_critical_set(char letter) {
  const policy_row* row = find_policy(letter);
  return row != nullptr && row->has_critical_set;
}

std::array<const policy_row*, POLICY_COUNT> policies_by_letter() {
  std::array<const policy_row*, POLICY_COUNT> rows;
  for (std::size_t k = 0; k < POLICY_COUNT; ++k) rows[k] = &POLICIES[k];
  std::sort(rows.begin(), rows.end(),
            [](const policy_row* a, const policy_row* b) {
              return a->letter < b->letter;
            });
  return rows;
}

std::string policy_letters(std::string_view prefix, std::string_view between,
                           std::string_view last_between) {
  std::array<const policy_row*, POLICY_COUNT> rows = policies_by_letter();
  std::string text;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // With four rows, last_between goes before k = 3 and between before k = 1 and 2.
    if (k > 0) text += k + 1 == rows.size() ? last_between : between;
    text += prefix;
    text += rows[k]->letter;
  }
  return text;
}

const char* tickplan_usage() {
  return USAGE.data();
}

}  // namespace tickplan
