#include "report/timeline.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "taskset/output.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

using row = std::array<char, TIMELINE_ROOM>;

// Shows each run of one letter by its first tick only: a tick holding the
// letter of the tick before it becomes a blank.
void blank_runs() {
  row& timeline = run.timeline;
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
  for (int t = 0; t <= run.max_time; ++t) {
    bool tens = t % 10 == 0;
    bool hundreds = t % 100 == 0;
    run.scale_units[t] = static_cast<char>('0' + t % 10);
    run.scale_tens[t] = tens ? static_cast<char>('0' + t / 10 % 10) : ' ';
    run.scale_hundreds[t] = hundreds ? static_cast<char>('0' + t / 100 % 10) : ' ';
  }
}

// Prints the part of a row that starts at `start`, at most `width`
// characters, stopping early where the row's text ends.
void print_piece(const char* format, const row& text, std::size_t start, std::size_t width) {
  std::array<char, PIECE_WIDTH + 1> chunk{};
  std::size_t n = 0;
  if (start < text.size()) {
    const char* from = text.data() + start;
    std::size_t room = std::min(width, text.size() - start);
    const void* end = std::memchr(from, '\0', room);
    n = end == nullptr ? room : static_cast<std::size_t>(static_cast<const char*>(end) - from);
    std::memcpy(chunk.data(), from, n);
  }
  chunk[n] = '\0';
  out_printf(format, chunk.data());
}

}  // namespace

void print_timeline() {
  if (!printing()) return;
  blank_runs();
  fill_scale();
  out_printf("\nTIMELINE: [%s]\n", run.policy->display_name);

  int ticks = run.max_time + 1;
  int pieces = ticks / PIECE_WIDTH + (ticks % PIECE_WIDTH != 0 ? 1 : 0);
  for (int i = 0; i < pieces; ++i) {
    std::size_t start = static_cast<std::size_t>(i) * PIECE_WIDTH;
    std::size_t width = i + 1 < pieces ? PIECE_WIDTH : (ticks - 1) % PIECE_WIDTH + 1;
    print_piece("\n%s\n", run.timeline, start, width);
    print_piece("%s\n", run.scale_units, start, width);
    print_piece("%s\n", run.scale_tens, start, width);
    print_piece("%s\n", run.scale_hundreds, start, width);
  }

  out_printf("\n%d context switches\n", run.ctx_switches);
  out_printf("Cross-reference Names:\n");
  for (int slot = run.n_tasks; slot >= 1; --slot) {
    const task& t = run.task_table[slot];
    out_printf("%c\t%s\n", t.sys_id, t.name);
  }
}

}  // namespace tickplan
