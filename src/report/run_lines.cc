#include "report/run_lines.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "taskset/output.h"

namespace tickplan {

namespace {

constexpr std::string_view FAILURE_TAIL = ", Deadline Failure\n";
constexpr std::string_view LOST_MIDDLE = ", will lose its deadline at ";
// "At ", three numbers of at most six characters each, the longer tail and
// a line feed.
constexpr std::size_t LINE_ROOM = 3 + 3 * 6 + LINE_HEAD_ROOM + LOST_MIDDLE.size() + 1;

// Returns the slot of a task of the run's table, or 0 for any other task.
std::size_t table_slot(const task& t) {
  const task* first = run.task_table.data();
  if (&t <= first || &t > first + run.n_tasks) return 0;
  return static_cast<std::size_t>(&t - first);
}

// Returns the text between the tick and the instance number of the task's
// lines, `: task x ("name"), instance `, made at its first line in the run.
// Empty for a task outside the run's table, or one whose name would not fit.
std::string_view line_head(const task& t) {
  std::size_t slot = table_slot(t);
  if (slot == 0) return {};
  if (run.line_head_len[slot] != 0) return {run_space.line_heads[slot], run.line_head_len[slot]};
  std::string_view name = t.name;
  char* head = run_space.line_heads[slot];
  constexpr std::string_view before = ": task ";
  constexpr std::string_view middle = " (\"";
  constexpr std::string_view after = "\"), instance ";
  std::size_t size = before.size() + 1 + middle.size() + name.size() + after.size();
  if (size > LINE_HEAD_ROOM) return {};
  char* at = head;
  at = std::copy(before.begin(), before.end(), at);
  *at++ = t.sys_id;
  at = std::copy(middle.begin(), middle.end(), at);
  at = std::copy(name.begin(), name.end(), at);
  std::copy(after.begin(), after.end(), at);
  run.line_head_len[slot] = static_cast<uint8_t>(size);
  return {head, size};
}

char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

char* put_number(char* at, int value) { return std::to_chars(at, at + 6, value).ptr; }

// Writes "At T" and the task's head and instance number; null when the task
// has no head and the line must be formatted the slow way.
char* put_line_start(const task& t) {
  std::string_view head = line_head(t);
  if (head.empty()) return nullptr;
  char* at = out_room(LINE_ROOM);
  at = put(at, "At ");
  at = put_number(at, run.clock);
  at = put(at, head);
  return put_number(at, t.instance);
}

}  // namespace

void print_failure(const task& t) {
  if (!printing()) return;
  if (char* at = put_line_start(t)) {
    out_commit(put(at, FAILURE_TAIL));
    return;
  }
  out_printf("At %d: task %c (\"%s\"), instance %d, Deadline Failure%s\n", run.clock, t.sys_id, t.name, t.instance, msg_suffix);
}

void print_lost(const task& t) {
  if (!printing()) return;
  if (char* at = put_line_start(t)) {
    at = put(at, LOST_MIDDLE);
    at = put_number(at, t.deadline);
    *at++ = '\n';
    out_commit(at);
    return;
  }
  out_printf("At %d: task %c (\"%s\"), instance %d, will lose its deadline at %d%s\n", run.clock, t.sys_id, t.name, t.instance, t.deadline, msg_suffix);
}

const event_hooks text_report_hooks = {nullptr, nullptr, print_failure, print_lost, nullptr};

}  // namespace tickplan
