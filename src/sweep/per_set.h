// per-set.csv: one line per set, opened by the sweep's options as a
// comment and closed by a comment that counts the sets, so that a file cut
// short is told from a whole one.
#ifndef TICKPLAN_SWEEP_PER_SET_H_
#define TICKPLAN_SWEEP_PER_SET_H_

#include <optional>
#include <string>

#include "sweep/runner.h"

namespace tickplan {

/// "# tickplan-sweep " and the options, with " --shard I/N" for a shard.
std::string opening_line(const sweep_plan& plan);

/// The column names.
std::string column_line();

/// One set's line: each test's verdict 1 or 0, or empty for a simulation
/// that has not decided.
std::string row_line(const set_row& row);

/// "# complete: N sets, sha256 D", D the SHA-256 of every line before it.
std::string closing_line(uint64_t count, const std::string& digest);

/// What a closing line says.
struct closing {
  uint64_t count;
  std::string digest;  ///< 64 hexadecimal digits
};

/// The fields of a row line, without its point number; none when the
/// line is not a row.
std::optional<set_row> parse_row_line(const std::string& line);

/// The count and digest of a closing line; none when the line is not one.
std::optional<closing> parse_closing_line(const std::string& line);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_PER_SET_H_
