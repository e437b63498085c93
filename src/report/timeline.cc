#include "report/timeline.h"

#include <array>
#include <cstring>

#include "taskset/output.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

// The three rows of the time scale repeat every 1000 ticks; one round and
// the width of a piece more lets any piece be copied from one place.
constexpr int SCALE_ROUND = 1000;
constexpr int SCALE_ROW = SCALE_ROUND + PIECE_WIDTH;

struct scale_rows {
  std::array<char, SCALE_ROW> units;
  std::array<char, SCALE_ROW> tens;
  std::array<char, SCALE_ROW> hundreds;
};

// Returns the digits of every tick's number within a round: the units
// always, the tens at every tenth tick, the hundreds at every hundredth.
constexpr scale_rows make_scale() {
  scale_rows rows{};
  for (int t = 0; t < SCALE_ROW; ++t) {
    int u = t % SCALE_ROUND;
    rows.units[t] = static_cast<char>('0' + u % 10);
    rows.tens[t] = u % 10 == 0 ? static_cast<char>('0' + u / 10 % 10) : ' ';
    rows.hundreds[t] =
        u % 100 == 0 ? static_cast<char>('0' + u / 100 % 10) : ' ';
  }
  return rows;
}

constexpr scale_rows SCALE = make_scale();

// Bytes of one piece: a line feed before it and four rows of at most a
// piece's width, each with its line feed.
constexpr std::size_t PIECE_BYTES = 1 + 4 * (PIECE_WIDTH + 1);

// Writes one piece of `width` ticks from `start`: an empty line, the
// holders (each run of one letter shown by its first tick only, blanks
// after) and the three scale rows.
char* put_piece(char* at, int start, int width) {
  const char* letters = run_space().timeline.data();
  *at++ = '\n';
  char previous = start > 0 ? letters[start - 1] : '\0';
  for (int t = start; t < start + width; ++t) {
    char letter = letters[t];
    *at++ = letter == previous ? ' ' : letter;
    previous = letter;
  }
  *at++ = '\n';
  int from = start % SCALE_ROUND;
  for (const auto* row : {&SCALE.units, &SCALE.tens, &SCALE.hundreds}) {
    std::memcpy(at, row->data() + from, static_cast<std::size_t>(width));
    at += width;
    *at++ = '\n';
  }
  return at;
}

}  // namespace

void print_timeline() {
  if (!printing()) return;
  out_printf("\nTIMELINE: [%s]\n", run().policy->display_name);

  int ticks = run().max_time + 1;
  for (int start = 0; start < ticks; start += PIECE_WIDTH) {
    int width = ticks - start < PIECE_WIDTH ? ticks - start : PIECE_WIDTH;
    out_commit(put_piece(out_room(PIECE_BYTES), start, width));
  }

  out_printf("\n%d context switches\n", run().ctx_switches);
  out_printf("Cross-reference Names:\n");
  for (int slot = run().n_tasks; slot >= 1; --slot) {
    const task& t = run().task_table[slot];
    out_printf("%c\t%s\n", t.sys_id, t.name);
  }
}

}  // namespace tickplan
