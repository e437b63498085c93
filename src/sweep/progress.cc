/*
 * Draws a progress line that overwrites itself on a terminal and prints a closing summary. The
 * free functions build the text from counts and seconds; progress_bar adds the clock and the
 * stream. Calls go update while sets finish, finish once to end the line, then summary if the work
 * succeeded. A disabled bar prints nothing.
 */
#include "sweep/progress.h"

#include <unistd.h>

#include <cmath>

namespace tickplan {

namespace {

constexpr int BAR_WIDTH = 30;

}  // namespace

std::string clock_text(double seconds) {
  // Rounds before splitting, so 59.6 seconds reads "1:00" and not "0:60". 3725 seconds reads
  // "1:02:05".
  auto total = static_cast<long long>(std::llround(seconds));
  long long h = total / 3600, m = total / 60 % 60, s = total % 60;
  std::string text =
      h > 0 ? std::to_string(h) + ":" + (m < 10 ? "0" : "") + std::to_string(m)
            : std::to_string(m);
  return text + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

std::string summary_line(uint64_t done, double seconds,
                         const std::string& files, const std::string& runs) {
  std::string line = std::to_string(done) + " sets in " + clock_text(seconds);
  if (seconds > 0)
    line += " (" +
            std::to_string(std::llround(static_cast<double>(done) / seconds)) +
            " sets/s)";
  if (!runs.empty()) line += "; " + runs;
  return line + "; wrote " + files;
}

std::string progress_line(uint64_t done, uint64_t total, double seconds) {
  // The cast cuts off the fraction: 99 of 100 fills 29 of 30 cells. `done` must not exceed
  // `total`, or the count of dashes goes negative and becomes a huge size.
  int filled = total == 0
                   ? BAR_WIDTH
                   : static_cast<int>(BAR_WIDTH * static_cast<double>(done) /
                                      static_cast<double>(total));
  std::string line =
      "[" + std::string(static_cast<std::size_t>(filled), '#') +
      std::string(static_cast<std::size_t>(BAR_WIDTH - filled), '-') + "] " +
      std::to_string(done) + "/" + std::to_string(total) + " sets";
  // Both must be above 0, since the rate is divided by below.
  if (seconds > 0 && done > 0) {
    double rate = static_cast<double>(done) / seconds;
    line += "  " + std::to_string(static_cast<long long>(std::llround(rate))) +
            " sets/s";
    // 250 of 1000 sets in 50 seconds is 5 a second, so the other 750 show "2:30 left".
    line +=
        "  " + clock_text(static_cast<double>(total - done) / rate) + " left";
  }
  return line;
}

bool is_terminal(std::FILE* stream) {
  return isatty(fileno(stream)) == 1;
}

// `last_` copies `start_`, so `start_` must be declared first in the class. The first drawing
// comes 100 ms later at the earliest.
progress_bar::progress_bar(std::FILE* stream, uint64_t total, bool enabled)
    : stream_(stream),
      total_(total),
      enabled_(enabled),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

void progress_bar::update(uint64_t done) {
  if (!enabled_) return;
  auto now = std::chrono::steady_clock::now();
  // Draws at most about ten times a second; a skipped count is simply dropped.
  if (now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  draw(done);
}

void progress_bar::finish(uint64_t done) {
  if (!enabled_) return;
  // Bypasses the time limit, so the final count is shown even right after an update.
  draw(done);
  std::fputc('\n', stream_);
  std::fflush(stream_);
}

void progress_bar::summary(uint64_t done, const std::string& runs,
                           const std::string& files) {
  if (!enabled_) return;
  // Counts from the bar's construction, so work done after finish is included.
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_)
          .count();
  std::fprintf(stream_, "\r%s\x1b[K\n",
               summary_line(done, seconds, files, runs).c_str());
  std::fflush(stream_);
}

// "\r", the line, and "\x1b[K" to clear what a longer line left behind.
void progress_bar::draw(uint64_t done) {
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_)
          .count();
  std::fprintf(stream_, "\r%s\x1b[K",
               progress_line(done, total_, seconds).c_str());
  // The line has no newline, so it could otherwise sit in the stream's buffer.
  std::fflush(stream_);
}

}  // namespace tickplan
