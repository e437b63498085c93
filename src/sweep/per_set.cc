/*
 * Formats the lines of per-set.csv and parses its rows and closing line back. row_line and
 * parse_row_line must agree with column_line on the order of the fields, and both closing
 * functions share CLOSING, so a change to one side needs the same change to the other. The parsers
 * check the shape of a line and return nullopt for a bad one; comparing the digest and the count
 * with the file is left to the caller.
 */
#include "sweep/per_set.h"

#include <charconv>
#include <vector>

#include "numtext/numtext.h"

namespace tickplan {

namespace {

constexpr const char* CLOSING = "# complete: ";

// The comma-separated fields of a line.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = line.find(',', start);
    // For the last field `comma` is npos, and substr cuts the oversized length at the end of the
    // line. Empty fields are kept: "a,,b" gives three, and an empty line gives one.
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// A whole number filling the text.
template <typename T>
bool number_of(const std::string& text, T& value) {
  // from_chars skips no leading space and reports overflow in `ec`; the pointer test rejects
  // trailing text. For "12x" the result is false, yet `value` already holds 12.
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc{} && result.ptr == text.data() + text.size() &&
         !text.empty();
}

// "0" or "1".
bool flag_of(const std::string& text, bool& value) {
  if (text != "0" && text != "1") return false;
  value = text == "1";
  return true;
}

// "P/Q" of two whole numbers, Q above 0.
bool fraction_of(const std::string& text) {
  std::size_t slash = text.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == text.size())
    return false;
  // Any character but a digit fails, and so does a second slash, because only the first one is
  // exempt.
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (k != slash && (text[k] < '0' || text[k] > '9')) return false;
  }
  // Q needs one digit other than 0: "1/00" fails, "1/010" passes. Nothing is converted, so the
  // numbers may be of any length.
  return text.find_first_not_of('0', slash + 1) != std::string::npos;
}

}  // namespace

std::string opening_line(const sweep_plan& plan) {
  std::string line = "# tickplan-sweep " + describe_sweep(plan);
  if (plan.shard.count > 1) {
    line += " --shard " + std::to_string(plan.shard.index) + "/" +
            std::to_string(plan.shard.count);
  }
  return line;
}

std::string column_line() {
  std::string line =
      "point,index,seed,n,utilisation,utilisation_decimal,covers_hyperperiod";
  // Names come in the order of the verdict arrays' indexes, which row_line follows.
  for (const char* name : TEST_NAMES) line += std::string(",") + name;
  return line + ",redrawn";
}

std::string row_line(const set_row& row) {
  std::string line =
      shortest_text(row.utilisation) + "," + std::to_string(row.index) + "," +
      std::to_string(row.seed) + "," + std::to_string(row.n) + "," +
      row.verdict.utilisation + "," + row.verdict.utilisation_decimal + "," +
      (row.verdict.covers_hyperperiod ? "1" : "0");
  for (std::size_t k = 0; k < TEST_COUNT; ++k) {
    // Undecided is tested first, so `accepted` does not matter for such a test. Accepted,
    // undecided and rejected in turn give ",1,,0".
    line += row.verdict.undecided[k]  ? ","
            : row.verdict.accepted[k] ? ",1"
                                      : ",0";
  }
  return line + "," + std::to_string(row.redrawn);
}

std::string closing_line(uint64_t count, const std::string& digest) {
  return CLOSING + std::to_string(count) + " sets, sha256 " + digest;
}

std::optional<set_row> parse_row_line(const std::string& line) {
  std::vector<std::string> f = fields_of(line);
  // Seven fields stand before the verdicts and `redrawn` after them, which makes 8 + TEST_COUNT.
  if (f.size() != 8 + TEST_COUNT) return std::nullopt;
  // The row's `point` is not filled in here; the sweep works it out from the line's position when
  // it resumes.
  set_row row;
  auto parsed =
      std::from_chars(f[0].data(), f[0].data() + f[0].size(), row.utilisation);
  if (parsed.ec != std::errc{} || parsed.ptr != f[0].data() + f[0].size() ||
      f[0].empty())
    return std::nullopt;
  if (!number_of(f[1], row.index) || !number_of(f[2], row.seed) ||
      !number_of(f[3], row.n))
    return std::nullopt;
  if (!fraction_of(f[4]) || f[5].empty() ||
      !flag_of(f[6], row.verdict.covers_hyperperiod))
    return std::nullopt;
  row.verdict.utilisation = f[4];
  row.verdict.utilisation_decimal = f[5];
  for (std::size_t k = 0; k < TEST_COUNT; ++k) {
    // Only a simulation can be undecided.
    row.verdict.undecided[k] = k >= FIRST_SIMULATION && f[7 + k].empty();
    if (!row.verdict.undecided[k] &&
        !flag_of(f[7 + k], row.verdict.accepted[k]))
      return std::nullopt;
  }
  if (!number_of(f[7 + TEST_COUNT], row.redrawn)) return std::nullopt;
  return row;
}

std::optional<closing> parse_closing_line(const std::string& line) {
  std::string head = CLOSING;
  std::string middle = " sets, sha256 ";
  constexpr std::size_t DIGITS = 64;
  // Demands at least one character for the count, 91 in all, which also keeps the unsigned
  // subtractions below from wrapping.
  if (line.size() <= head.size() + middle.size() + DIGITS ||
      line.compare(0, head.size(), head) != 0)
    return std::nullopt;
  // Works back from the end, where the lengths are fixed. With a count of 250 the line has 93
  // characters: the digest starts at 29, the middle text at 15, and the count fills 12 to 14.
  std::size_t digest_at = line.size() - DIGITS;
  std::size_t middle_at = digest_at - middle.size();
  if (line.compare(middle_at, middle.size(), middle) != 0) return std::nullopt;
  closing c{0, line.substr(digest_at)};
  if (c.digest.find_first_not_of("0123456789abcdef") != std::string::npos)
    return std::nullopt;
  if (!number_of(line.substr(head.size(), middle_at - head.size()), c.count))
    return std::nullopt;
  return c;
}

}  // namespace tickplan
