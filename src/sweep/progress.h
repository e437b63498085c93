// A progress bar on a terminal: sets done, rate and time left.
#ifndef TICKPLAN_SWEEP_PROGRESS_H_
#define TICKPLAN_SWEEP_PROGRESS_H_

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tickplan {

/// Redraws one line on `stream`, at most ten times a second; a bar that is
/// not enabled writes nothing at all.
class progress_bar {
 public:
  /// A bar over `total` sets; enabled only when `enabled` is set.
  progress_bar(std::FILE* stream, uint64_t total, bool enabled);
  /// Shows `done` sets, unless the last redraw was less than 0.1 s ago.
  void update(uint64_t done);
  /// Shows the final count and ends the line.
  void finish(uint64_t done);
  /// Ends the bar with one line: the sets, the time, the rate, `runs`
  /// (what the simulations decided) and the files written.
  void summary(uint64_t done, const std::string& runs,
               const std::string& files);

 private:
  void draw(uint64_t done);

  std::FILE* stream_;
  uint64_t total_;
  bool enabled_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
};

/// The bar's line for `done` of `total` sets after `seconds`.
std::string progress_line(uint64_t done, uint64_t total, double seconds);

/// The closing line: "N sets in TIME (R sets/s); RUNS; wrote FILES",
/// without "RUNS; " when `runs` is empty.
std::string summary_line(uint64_t done, double seconds,
                         const std::string& files,
                         const std::string& runs = "");

/// "1:02:03" or "2:03": whole seconds, rounded.
std::string clock_text(double seconds);

/// True when the stream is a terminal.
bool is_terminal(std::FILE* stream);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_PROGRESS_H_
