#include "taskset/scanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "taskset/fail.h"
#include "taskset/run_state.h"

namespace tickplan {
namespace {

// Scans `text` as the task-set file and gathers what the error stream gets.
class ScannerTest : public ::testing::Test {
 protected:
  void Open(const std::string& text) {
    source_ = text;
    // An empty buffer cannot back a stream; a one-byte buffer read to its
    // size 0 gives an empty file.
    std::FILE* f = source_.empty()
                       ? fmemopen(empty_, 1, "r")
                       : fmemopen(source_.data(), source_.size(), "r");
    if (source_.empty()) std::fgetc(f);
    scan_open(f, "test.tp");
  }
  void SetUp() override { OpenErrors(); }
  void TearDown() override {
    scan_close();
    run().err = nullptr;
    std::fclose(err_);
  }
  // A new, empty error stream for the run.
  void OpenErrors() {
    errors_.text.clear();
    err_ = testing::open_capture(errors_);
    begin_run({nullptr, err_, nullptr});
  }
  std::string Errors() {
    std::fflush(err_);
    return errors_.text;
  }
  // Searches for the keyword; returns the error message, empty when found.
  std::string Expect(const char* keyword, const char* delims) {
    try {
      expect_keyword(keyword, delims);
      return "";
    } catch (const run_exit& e) {
      EXPECT_EQ(e.status, -1);
      return Errors();
    }
  }

  std::string source_;
  char empty_[1] = {0};
  testing::capture errors_;
  std::FILE* err_ = nullptr;
};

struct token_step {
  const char* delims;
  std::optional<std::string> token;
};

// One delimiter is consumed behind a token; the next step passes over
// delimiters only of its own set.
TEST_F(ScannerTest, TokenStepSharesOnePositionAcrossSets) {
  Open("Sensor poll, HIGH , 10,, 2.\n");
  ASSERT_TRUE(read_line());
  const token_step steps[] = {
      {",", "Sensor poll"}, {" \t,", "HIGH"}, {",", " 10"},
      {".", ", 2"},         {".", "\n"},      {".", std::nullopt},
      {",", std::nullopt},
  };
  for (const token_step& step : steps) {
    std::optional<std::string_view> got = next_token(step.delims);
    ASSERT_EQ(got.has_value(), step.token.has_value()) << step.delims;
    if (got) {
      EXPECT_EQ(std::string(*got), *step.token);
    }
  }
}

TEST_F(ScannerTest, LineFeedEndsATokenOnlyForSetsHoldingIt) {
  Open("MAXTIME: 100\n");
  ASSERT_TRUE(read_line());
  EXPECT_EQ(next_token(":="), "MAXTIME");
  EXPECT_EQ(next_token(","), " 100\n");
  EXPECT_FALSE(next_token(" \t\n"));
}

TEST(NumberTest, ConvertsAsTheFileFormatReadsNumbers) {
  const std::pair<const char*, int16_t> cases[] = {
      {"100", 100},      {" \t 42", 42},
      {"+7", 7},         {"-3", -3},
      {"12abc", 12},     {"abc", 0},
      {"", 0},           {"-", 0},
      {"=100", 0},       {"\n5", 0},
      {" 2\n", 2},       {"32767", 32767},
      {"32768", -32768}, {"65535", -1},
      {"65536", 0},      {"65636", 100},
      {"-32769", 32767}, {"99999999999999999999", static_cast<int16_t>(-1)},
      {"+-1", 0},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(to_number(text), value) << '"' << text << '"';
  }
}

TEST(NumberTest, HugeDigitRunsWrapWithoutOverflow) {
  // 10^k is a multiple of 65536 from k = 16 on, so 10^k - 1 reads as -1.
  EXPECT_EQ(to_number("100000000000000000000"), 0);
  EXPECT_EQ(to_number(std::string(5000, '9')), -1);
  EXPECT_EQ(to_number("-" + std::string(5000, '9')), 1);
}

struct keyword_line {
  const char* line;
  std::optional<int16_t> max_time;  // none: the keyword is not found
};

// The keyword line as written, and what MAXTIME reads; an unfound keyword
// runs the search on to the next line.
TEST_F(ScannerTest, KeywordLinesForMaxtime) {
  const keyword_line cases[] = {
      {"MAXTIME:100\n", 100},
      {"MAXTIME=100\n", 100},
      {"MAXTIME: 100\n", 100},
      {"MAXTIME=\t100\n", 100},
      {"MAXTIME:=100\n", 0},
      {"MAXTIME:= 100\n", 0},
      {"MAXTIME := 100\n", {}},
      {" MAXTIME: 100\n", {}},
      {"MAXTIME:\n", 0},
      {"maxtime:100\n", 100},
      {"MAXTIME: 40000\n", -25536},
      {"; MAXTIME: 100\n", {}},
      {"MAXTIME\n", {}},
  };
  for (const keyword_line& c : cases) {
    Open(std::string(c.line) + "MAXTIME: 7\nend.\n");
    std::string error = Expect("MAXTIME", ":=");
    ASSERT_EQ(error, "") << c.line;
    int16_t value = to_number(next_token(" \t\n").value_or(""));
    EXPECT_EQ(value, c.max_time.value_or(7)) << c.line;
    scan_close();
  }
}

TEST_F(ScannerTest, KeywordAfterTheScanPositionIsFoundOnTheSameLine) {
  Open("Name Criticality\tPeriod\n  Execution_time\n");
  for (const char* column :
       {"Name", "Criticality", "Period", "Execution_time"}) {
    EXPECT_EQ(Expect(column, " \t\n"), "") << column;
  }
}

TEST_F(ScannerTest, KeywordBehindTheScanPositionIsNotFound) {
  Open("Period Name\n");
  EXPECT_EQ(Expect("Name", " \t\n"), "");
  EXPECT_EQ(Expect("Period", " \t\n"),
            "Unexpected EOF while looking for 'PERIOD'\n");
}

TEST_F(ScannerTest, EndOfFileFailsTheSearch) {
  const std::pair<const char*, bool> cases[] = {
      {"", false},      // a read finds no text at once
      {"end.", false},  // found on a last line without a line feed
      {"end.\n", true},
      {"end.\x1a\n", false},  // Ctrl-Z ends the file right there
      {"end.\r\n", true},
      {"end .\n", false},
      {" end.\n", false},
      {"; end.\nend.\n", true},
      {"x\x1a"
       "end.\n",
       false},
      {"end\n.\n", false},
  };
  for (const auto& [text, found] : cases) {
    Open(text);
    std::string error = Expect("end", ".");
    EXPECT_EQ(error, found ? "" : "Unexpected EOF while looking for 'END'\n")
        << '"' << text << '"';
    scan_close();
    std::fclose(err_);
    OpenErrors();
  }
}

TEST_F(ScannerTest, LinesAreReadAtMost188CharactersAtATime) {
  std::string line(200, 'x');
  Open(line + "\r\nabc\rdef\r\n");
  ASSERT_TRUE(read_line());
  EXPECT_EQ(line_text().size(), 188u);
  ASSERT_TRUE(read_line());
  EXPECT_EQ(line_text(), std::string(12, 'x') + "\n");
  ASSERT_TRUE(read_line());
  EXPECT_EQ(line_text(), "abc\rdef\n");  // a lone carriage return stays
  EXPECT_FALSE(at_end_of_file());
  EXPECT_FALSE(read_line());
  EXPECT_TRUE(at_end_of_file());
}

TEST_F(ScannerTest, ALineOfExactly188CharactersLeavesItsLineFeedBehind) {
  Open(std::string(188, 'y') + "\n");
  ASSERT_TRUE(read_line());
  EXPECT_EQ(line_text().size(), 188u);
  ASSERT_TRUE(read_line());
  EXPECT_EQ(line_text(), "\n");
  EXPECT_FALSE(at_end_of_file());
}

TEST_F(ScannerTest, AZeroByteEndsTheLineText) {
  Open(std::string("ab\0cd\nnext\n", 11));
  ASSERT_TRUE(read_line());
  EXPECT_EQ(line_text(), "ab");
  ASSERT_TRUE(read_line());
  EXPECT_EQ(line_text(), "next\n");
}

TEST_F(ScannerTest, LineNumbersCountFileLinesNotReads) {
  Open("one\r\n" + std::string(200, 'x') + "\nthree\rstill three\n");
  EXPECT_EQ(scan_line_number(), 0);
  std::vector<int> numbers;
  while (read_line()) numbers.push_back(scan_line_number());
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 2, 3}));
  EXPECT_EQ(scan_line_number(), 3);  // the read that found nothing keeps it
}

}  // namespace
}  // namespace tickplan
