#include "taskset/scanner.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "taskset/fail.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

constexpr int CTRL_Z = 0x1A;

// Upper-cases one character: only the letters a to z change.
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Returns the next byte of the file, or EOF once it has ended. A Ctrl-Z
// byte ends it; a read error ends the run.
int raw_byte() {
  if (run().scan.pushed_back != EOF) {
    int c = run().scan.pushed_back;
    run().scan.pushed_back = EOF;
    return c;
  }
  if (run().scan.file_ended) return EOF;
  int c = std::getc(run().scan.input);
  if (c == EOF && std::ferror(run().scan.input)) {
    fail("Can't read configuration file %s\n", run().scan.input_name);
  }
  if (c == EOF || c == CTRL_Z) {
    run().scan.file_ended = true;
    return EOF;
  }
  return c;
}

// Returns the next character of the text, a carriage return directly
// before a line feed dropped.
int text_char() {
  int c = raw_byte();
  if (c != '\r') return c;
  int next = raw_byte();
  if (next == '\n') return '\n';
  run().scan.pushed_back = next;
  return c;
}

bool is_delim(char c, std::string_view delims) {
  return delims.find(c) != std::string_view::npos;
}

}  // namespace

void scan_open(std::FILE* file, const char* file_name) {
  scan_close();
  run().scan = scan_state{};
  run().scan.input = file;
  run().scan.input_name = file_name;
}

void scan_close() {
  if (run().scan.input != nullptr) std::fclose(run().scan.input);
  run().scan.input = nullptr;
}

bool read_line() {
  scan_state& s = run().scan;
  std::size_t n = 0;
  if (!s.eof_seen) {
    while (n < LINE_LEN) {
      int c = text_char();
      if (c == EOF) {
        s.eof_seen = true;
        break;
      }
      s.line_buf[n++] = static_cast<char>(c);
      if (c == '\n') break;
    }
  }
  s.line_buf[n] = '\0';
  if (n > 0) {
    if (s.at_line_start) ++s.line_number;
    s.at_line_start = s.line_buf[n - 1] == '\n';
  }
  // A zero byte inside the line ends its text.
  const void* zero = std::memchr(s.line_buf.data(), '\0', n + 1);
  s.line_len = static_cast<std::size_t>(static_cast<const char*>(zero) -
                                        s.line_buf.data());
  s.scan_pos = 0;
  return n > 0;
}

int scan_line_number() {
  return run().scan.line_number;
}

void end_line() {
  run().scan.scan_pos = run().scan.line_len;
}

bool at_end_of_file() {
  return run().scan.eof_seen;
}

std::string_view line_text() {
  return {run().scan.line_buf.data(), run().scan.line_len};
}

std::optional<std::string_view> next_token(std::string_view delims) {
  scan_state& s = run().scan;
  const char* line = s.line_buf.data();
  while (s.scan_pos < s.line_len && is_delim(line[s.scan_pos], delims)) {
    ++s.scan_pos;
  }
  if (s.scan_pos >= s.line_len) return std::nullopt;
  std::size_t start = s.scan_pos;
  while (s.scan_pos < s.line_len && !is_delim(line[s.scan_pos], delims)) {
    ++s.scan_pos;
  }
  std::string_view token(line + start, s.scan_pos - start);
  if (s.scan_pos < s.line_len) ++s.scan_pos;  // the one delimiter that ended it
  return token;
}

// Ends the run with the message for a keyword that the file does not hold
// where it is looked for. The keyword is upper-cased without allocating,
// so that the message still comes out when memory is short.
[[noreturn]] static void keyword_missing(std::string_view keyword) {
  std::array<char, 64> shown{};
  std::size_t n = std::min(keyword.size(), shown.size() - 1);
  for (std::size_t i = 0; i < n; ++i) shown[i] = upper(keyword[i]);
  fail("Unexpected EOF while looking for '%s'\n", shown.data());
}

void expect_keyword(std::string_view keyword, std::string_view delims) {
  for (;;) {
    std::optional<std::string_view> token = next_token(delims);
    if (!token) {
      do {
        if (!read_line()) keyword_missing(keyword);
      } while (run().scan.line_buf[0] == ';');
      token = next_token(delims).value_or("");
    }
    if (run().scan.eof_seen) keyword_missing(keyword);
    if (same_upper(*token, keyword)) return;
  }
}

int16_t to_number(std::string_view token) {
  std::size_t i = 0;
  while (i < token.size() && (token[i] == ' ' || token[i] == '\t')) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  uint16_t value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    value = static_cast<uint16_t>(value * 10u + (token[i] - '0'));
  }
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

bool same_upper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

std::string to_upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper(c);
  return result;
}

}  // namespace tickplan
