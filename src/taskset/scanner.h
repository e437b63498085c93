// The token scanner of the task-set reader: line reads, the token step with
// its one shared scan position, number conversion and the keyword search.
#ifndef TICKPLAN_TASKSET_SCANNER_H_
#define TICKPLAN_TASKSET_SCANNER_H_

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tickplan {

/// Most characters one line read takes.
inline constexpr int LINE_LEN = 188;

/// Starts scanning an open file; the scanner closes it. No line is read yet.
void scan_open(std::FILE* file, const char* file_name);
/// Closes the file being scanned, if any.
void scan_close();
/// Reads the next line, with its line feed, into the line buffer and places
/// the scan position at its start; false, with an empty line, when no text
/// was left.
bool read_line();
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

}  // namespace tickplan

#endif  // TICKPLAN_TASKSET_SCANNER_H_
