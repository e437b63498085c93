#include "taskset/scanner.h"

#include <array>
#include <cstring>

#include "taskset/fail.h"

namespace tickplan {

namespace {

constexpr int CTRL_Z = 0x1A;

std::FILE* input = nullptr;
const char* input_name = "";
// A byte read ahead after a carriage return, or EOF for none.
int pushed_back = EOF;
// Set once the file has ended (its last byte, or a Ctrl-Z, was met).
bool file_ended = false;
// The end-of-file indicator: set by the read that ran into the end.
bool eof_seen = false;

std::array<char, LINE_LEN + 1> line_buf{};
std::size_t line_len = 0;
std::size_t scan_pos = 0;

// Returns the next byte of the file, or EOF once it has ended. A Ctrl-Z
// byte ends it; a read error ends the run.
int raw_byte() {
  if (pushed_back != EOF) {
    int c = pushed_back;
    pushed_back = EOF;
    return c;
  }
  if (file_ended) return EOF;
  int c = std::getc(input);
  if (c == EOF && std::ferror(input)) {
    fail("Can't read configuration file %s\n", input_name);
  }
  if (c == EOF || c == CTRL_Z) {
    file_ended = true;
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
  pushed_back = next;
  return c;
}

bool is_delim(char c, std::string_view delims) {
  return delims.find(c) != std::string_view::npos;
}

bool same_upper(std::string_view a, std::string_view b) {
  return to_upper(a) == to_upper(b);
}

}  // namespace

void scan_open(std::FILE* file, const char* file_name) {
  scan_close();
  input = file;
  input_name = file_name;
  pushed_back = EOF;
  file_ended = false;
  eof_seen = false;
  line_buf.fill('\0');
  line_len = 0;
  scan_pos = 0;
}

void scan_close() {
  if (input != nullptr) std::fclose(input);
  input = nullptr;
}

bool read_line() {
  std::size_t n = 0;
  if (!eof_seen) {
    while (n < LINE_LEN) {
      int c = text_char();
      if (c == EOF) {
        eof_seen = true;
        break;
      }
      line_buf[n++] = static_cast<char>(c);
      if (c == '\n') break;
    }
  }
  line_buf[n] = '\0';
  // A zero byte inside the line ends its text.
  line_len = std::strlen(line_buf.data());
  scan_pos = 0;
  return n > 0;
}

void end_line() { scan_pos = line_len; }

bool at_end_of_file() { return eof_seen; }

std::string_view line_text() { return {line_buf.data(), line_len}; }

std::optional<std::string_view> next_token(std::string_view delims) {
  while (scan_pos < line_len && is_delim(line_buf[scan_pos], delims)) {
    ++scan_pos;
  }
  if (scan_pos >= line_len) return std::nullopt;
  std::size_t start = scan_pos;
  while (scan_pos < line_len && !is_delim(line_buf[scan_pos], delims)) {
    ++scan_pos;
  }
  std::string_view token(line_buf.data() + start, scan_pos - start);
  if (scan_pos < line_len) ++scan_pos;  // the one delimiter that ended it
  return token;
}

void expect_keyword(std::string_view keyword, std::string_view delims) {
  for (;;) {
    std::optional<std::string_view> token = next_token(delims);
    if (!token) {
      do {
        if (!read_line()) {
          fail("Unexpected EOF while looking for '%s'\n",
               to_upper(keyword).c_str());
        }
      } while (line_buf[0] == ';');
      token = next_token(delims).value_or("");
    }
    if (eof_seen) {
      fail("Unexpected EOF while looking for '%s'\n",
           to_upper(keyword).c_str());
    }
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

std::string to_upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

}  // namespace tickplan
