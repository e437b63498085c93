#include "report/timeline.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "taskset/task.h"

namespace tickplan {

namespace {

// Shows each run of one letter by its first tick only: a tick holding the
// letter of the tick before it becomes a blank.
void blank_runs() {
  if (timeline.empty()) return;
  char previous = timeline[0];
  for (std::size_t t = 1; t < timeline.size() && timeline[t] != '\0'; ++t) {
    char letter = timeline[t];
    if (letter == previous) timeline[t] = ' ';
    previous = letter;
  }
}

// Fills the three scale rows with the digits of every tick's number: the
// units always, the tens at every tenth tick, the hundreds at every
// hundredth.
void fill_scale() {
  for (int t = 0; t <= max_time; ++t) {
    bool tens = t % 10 == 0;
    bool hundreds = t % 100 == 0;
    scale_units[t] = static_cast<char>('0' + t % 10);
    scale_tens[t] = tens ? static_cast<char>('0' + t / 10 % 10) : ' ';
    scale_hundreds[t] = hundreds ? static_cast<char>('0' + t / 100 % 10) : ' ';
  }
}

// Prints the part of a row that starts at `start`, at most `width`
// characters, stopping early where the row's text ends.
void print_piece(const char* format, const std::vector<char>& row,
                 std::size_t start, std::size_t width) {
  std::array<char, PIECE_WIDTH + 1> chunk{};
  std::size_t n = 0;
  if (start < row.size()) {
    const char* text = row.data() + start;
    n = strnlen(text, std::min(width, row.size() - start));
    std::memcpy(chunk.data(), text, n);
  }
  chunk[n] = '\0';
  std::fprintf(out_stream, format, chunk.data());
}

}  // namespace

void print_timeline() {
  blank_runs();
  fill_scale();
  std::fprintf(out_stream, "\nTIMELINE: [%s]\n", policy_names[policy]);

  int ticks = max_time + 1;
  int pieces = ticks / PIECE_WIDTH + (ticks % PIECE_WIDTH != 0 ? 1 : 0);
  for (int i = 0; i < pieces; ++i) {
    std::size_t start = static_cast<std::size_t>(i) * PIECE_WIDTH;
    std::size_t width =
        i + 1 < pieces ? PIECE_WIDTH : (ticks - 1) % PIECE_WIDTH + 1;
    print_piece("\n%s\n", timeline, start, width);
    print_piece("%s\n", scale_units, start, width);
    print_piece("%s\n", scale_tens, start, width);
    print_piece("%s\n", scale_hundreds, start, width);
  }

  std::fprintf(out_stream, "\n%d context switches\n", ctx_switches);
  std::fprintf(out_stream, "Cross-reference Names:\n");
  for (int slot = n_tasks; slot >= 1; --slot) {
    const task& t = task_table[slot];
    std::fprintf(out_stream, "%c\t%s\n", t.sys_id, t.name);
  }
}

}  // namespace tickplan
