#include "report/run_lines.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstring>
#include <string_view>

#include "taskset/output.h"

namespace tickplan {

namespace {

constexpr std::string_view FAILURE_TAIL = ", Deadline Failure\n";
constexpr std::string_view LOST_MIDDLE = ", will lose its deadline at ";
constexpr std::size_t NUMBER_ROOM = 6;
// "At T" and the head with its digits are copied whole, their lengths
// counted after; the lost line's deadline takes at most six characters.
constexpr std::size_t LINE_ROOM =
    8 + LINE_HEAD_ROOM + LOST_MIDDLE.size() + NUMBER_ROOM + 1;
// Room for the failure lines of every task at once.
constexpr std::size_t TICK_LINES_ROOM = MAX_TASKS * LINE_ROOM;

// Returns the slot of a task of the run's table, or 0 for any other task.
// The reader gives slot n_tasks the letter a, slot 1 the last one.
std::size_t table_slot(const task& t) {
  auto index =
      static_cast<unsigned>(static_cast<unsigned char>(t.sys_id) - 'a');
  if (index >= static_cast<unsigned>(run().n_tasks)) return 0;
  std::size_t slot = static_cast<std::size_t>(run().n_tasks) - index;
  return &run().task_table[slot] == &t ? slot : 0;
}

char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

char* put_number(char* at, int value) {
  return std::to_chars(at, at + NUMBER_ROOM, value).ptr;
}

// Makes the slot's head, `: task x ("name"), instance `, the text between
// the tick and the instance number of the task's lines; false when the
// name is too long for the room.
[[gnu::noinline]] bool make_line_head(const task& t, std::size_t slot) {
  constexpr std::string_view before = ": task ";
  constexpr std::string_view middle = " (\"";
  constexpr std::string_view after = "\"), instance ";
  std::string_view name = t.name;
  std::size_t size =
      before.size() + 1 + middle.size() + name.size() + after.size();
  if (size + NUMBER_ROOM > LINE_HEAD_ROOM) return false;
  char* at = put(run_space().line_heads[slot], before);
  *at++ = t.sys_id;
  put(put(put(at, middle), name), after);
  run().line[slot] = {0, static_cast<uint8_t>(size),
                      static_cast<uint8_t>(size)};
  return true;
}

// Formats the instance number after the slot's head.
[[gnu::noinline]] void format_instance_digits(std::size_t slot,
                                              int16_t instance) {
  slot_line& line = run().line[slot];
  char* digits = run_space().line_heads[slot] + line.head_len;
  line.end = static_cast<uint8_t>(put_number(digits, instance) -
                                  run_space().line_heads[slot]);
  line.instance = instance;
}

// Makes the digits after the slot's head those of the instance number.
// The next instance of the one shown is one more: its digits are counted
// up in place, and only a carry into a new digit (or a head without
// digits yet) formats them anew.
inline void set_instance_digits(std::size_t slot, int16_t instance) {
  slot_line& line = run().line[slot];
  if (instance == line.instance + 1) {
    char* text = run_space().line_heads[slot];
    std::size_t i = line.end;
    while (i > line.head_len && text[i - 1] == '9') text[--i] = '0';
    if (i > line.head_len) {
      ++text[i - 1];
      line.instance = instance;
      return;
    }
  }
  format_instance_digits(slot, instance);
}

// Makes "At T" of the current tick for the lines of the tick, once.
inline void make_clock_text() {
  if (run().clock_text_tick == run().clock) return;
  char* end = put_number(put(run().clock_text.data(), "At "), run().clock);
  run().clock_text_len = static_cast<uint8_t>(end - run().clock_text.data());
  run().clock_text_tick = run().clock;
}

// Writes "At T", the task's head and its instance number into the output
// buffer and returns where the line goes on; null for a task without a
// head, whose line is then formatted the slow way. All lines of one tick
// share the text of the tick.
[[gnu::always_inline]] inline char* put_line_start(const task& t) {
  std::size_t slot = table_slot(t);
  if (slot == 0 || (run().line[slot].head_len == 0 && !make_line_head(t, slot)))
    return nullptr;
  if (run().line[slot].instance != t.instance)
    set_instance_digits(slot, t.instance);
  make_clock_text();
  char* at = out_room(LINE_ROOM);
  std::memcpy(at, run().clock_text.data(), sizeof run().clock_text);
  at += run().clock_text_len;
  std::memcpy(at, run_space().line_heads[slot], LINE_HEAD_ROOM);
  return at + run().line[slot].end;
}

}  // namespace

// One reservation holds every line of the tick, so the text of the tick is
// made once and the room asked for once; a task without a head breaks the
// reservation for its slow line and a new one is taken after it.
void print_tick_failures(uint32_t slots) {
  assert(printing() && (slots & 1) == 0);
  make_clock_text();
  const std::size_t clock_len = run().clock_text_len;
  char* at = out_room(TICK_LINES_ROOM);
  while (slots != 0) {
    auto slot = static_cast<std::size_t>(31 - std::countl_zero(slots));
    slots &= ~(uint32_t{1} << slot);
    const task& t = run().task_table[slot];
    slot_line& line = run().line[slot];
    if (line.head_len == 0 && !make_line_head(t, slot)) {
      out_commit(at);
      print_failure(t);
      at = out_room(TICK_LINES_ROOM);
      continue;
    }
    if (line.instance != t.instance) set_instance_digits(slot, t.instance);
    std::memcpy(at, run().clock_text.data(), sizeof run().clock_text);
    at += clock_len;
    std::memcpy(at, run_space().line_heads[slot], LINE_HEAD_ROOM);
    at += line.end;
    std::memcpy(at, FAILURE_TAIL.data(), FAILURE_TAIL.size());
    at += FAILURE_TAIL.size();
  }
  out_commit(at);
}

void print_failure(const task& t) {
  if (!printing()) return;
  if (char* at = put_line_start(t)) {
    out_commit(put(at, FAILURE_TAIL));
    return;
  }
  out_printf("At %d: task %c (\"%s\"), instance %d, Deadline Failure\n",
             run().clock, t.sys_id, t.name, t.instance);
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
  out_printf(
      "At %d: task %c (\"%s\"), instance %d, will lose its deadline at %d\n",
      run().clock, t.sys_id, t.name, t.instance, t.deadline);
}

const event_hooks text_report_hooks = {nullptr, nullptr, print_failure,
                                       print_lost, nullptr};

}  // namespace tickplan
