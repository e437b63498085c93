// The token scanner of the task-set reader: line reads, the token step with
// its one shared scan position, number conversion and the keyword search.
#ifndef TICKPLAN_TASKSET_SCANNER_H_
#define TICKPLAN_TASKSET_SCANNER_H_

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tickplan {

/// Most characters one line read takes.
inline constexpr int LINE_LEN = 188;

/// Where the reader stands in its file.
struct scan_state {
  std::FILE* input = nullptr;
  const char* input_name = "";
  /// A byte read ahead after a carriage return, or EOF for none.
  int pushed_back = EOF;
  /// Set once the file has ended (its last byte, or a Ctrl-Z, was met).
  bool file_ended = false;
  /// The end-of-file indicator: set by the read that ran into the end.
  bool eof_seen = false;
  std::array<char, LINE_LEN + 1> line_buf{};
  std::size_t line_len = 0;
  std::size_t scan_pos = 0;
  /// The file's line, from 1, on which the line buffer's text began.
  int line_number = 0;
  /// Whether the next read starts a line of the file (a long line takes
  /// more than one read).
  bool at_line_start = true;
};

/// Starts scanning an open file; the scanner closes it. No line is read yet.
void scan_open(std::FILE* file, const char* file_name);
/// Closes the file being scanned, if any.
void scan_close();
/// Reads the next line, with its line feed, into the line buffer and places
/// the scan position at its start; false, with an empty line, when no text
/// was left.
bool read_line();
/// The file's line, counted from 1, on which the text in the line buffer
/// began; 0 before the first read. An editor marks it beside a refusal.
int scan_line_number();
/// Leaves nothing of the current line to scan.
void end_line();
/// Whether a read has run into the end of the file.
bool at_end_of_file();
/// The text of the line buffer, up to its end mark.
std::string_view line_text();
/// The next token for the delimiter set; none when the line is used up.
std::optional<std::string_view> next_token(std::string_view delims);
/// Searches forward, token by token and line by line, for the keyword;
/// ends the run when the end of the file comes first.
void expect_keyword(std::string_view keyword, std::string_view delims);

/// The number a token stands for, as a signed 16-bit value (digits taken
/// modulo 65536); 0 when there are no digits.
int16_t to_number(std::string_view token);
/// The text with the letters a to z made upper case.
std::string to_upper(std::string_view text);
/// Whether the two texts are equal once both are upper case.
bool same_upper(std::string_view a, std::string_view b);

}  // namespace tickplan

#endif  // TICKPLAN_TASKSET_SCANNER_H_
