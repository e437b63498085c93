// What the reader takes from files that it accepts, detail by detail: the
// whole runs of the same files are end-to-end cases.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "taskset/loader.h"

namespace tickplan {
namespace {

struct accepted_file {
  const char* name;  ///< the end-to-end case whose file is read
  const char* set_name;
  int16_t max_time;
  std::vector<task_entry> tasks;
};

const std::string fifty = "Task name of exactly fifty characters 123456789012";

const accepted_file accepted[] = {
    {"criticality_words",
     "Words",
     5,
     {{"Upper", true, 8, 1},
      {"Lower", true, 8, 1},
      {"Mixed", true, 8, 1},
      {"Other", false, 8, 1}}},
    {"crlf_line_ends", "Tiny", 7, {{"Poll", false, 4, 2}}},
    // Comments are passed over only while a keyword is searched for: the
    // line ";probe" is the second task line.
    {"comments_between_keywords_semicolon_task_line",
     "Commented",
     7,
     {{"A", false, 8, 2}, {";probe", false, 8, 2}}},
    {"lower_case_header_accepted", "Tiny", 7, {{"Poll", false, 4, 2}}},
    {"names_of_50_characters_accepted",
     "Set name of exactly fifty characters 1234567890123",
     7,
     {{fifty, true, 4, 2}}},
    {"set_name_after_colon_equals", "= Tiny", 7, {{"Poll", false, 4, 2}}},
    {"task_line_without_closing_dot", "Tiny", 7, {{"Poll", false, 4, 2}}},
    {"task_name_keeps_leading_blanks_and_tab",
     "Tiny",
     7,
     {{"  Lo\tgger", false, 4, 2}}},
};

// Names the case in test listings, instead of its bytes.
void PrintTo(const accepted_file& c, std::ostream* os) {
  *os << c.name;
}

class ReaderDetailTest : public ::testing::TestWithParam<accepted_file> {};

TEST_P(ReaderDetailTest, ReadsTheSetAsWritten) {
  const accepted_file& c = GetParam();
  std::string path =
      std::string(TICKPLAN_E2E_CASES) + "/reader_" + c.name + "/set.tp";
  task_set set = read_task_set(path.c_str());
  EXPECT_EQ(set.name, c.set_name);
  EXPECT_EQ(set.max_time, c.max_time);
  ASSERT_EQ(set.tasks.size(), c.tasks.size());
  for (std::size_t i = 0; i < c.tasks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(set.tasks[i].name, c.tasks[i].name);
    EXPECT_EQ(set.tasks[i].critical, c.tasks[i].critical);
    EXPECT_EQ(set.tasks[i].period, c.tasks[i].period);
    EXPECT_EQ(set.tasks[i].exec_time, c.tasks[i].exec_time);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, ReaderDetailTest, ::testing::ValuesIn(accepted),
    [](const ::testing::TestParamInfo<accepted_file>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace tickplan
