// Files the reader refuses: each prints the initializing line, then one
// message on the error stream, and ends the run with status -1.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "../support/harness.h"

namespace tickplan {
namespace {

struct refused_file {
  // Also serves as the suffix of the generated test name, so it must be unique in the table and
  // hold only letters, digits and underscores.
  const char* name;
  /// The fixture under fixtures/reader, or a path that is not a file.
  const char* file;
  /// The message; {file} stands for the path as given.
  const char* message;
};

// Messages are compared byte for byte, including how they end: the one for too many tasks has no
// line feed, while the ill-task ones have two.
constexpr refused_file refused[] = {
    {"25_tasks_too_many", "25_tasks_too_many.tp",
     "Sorry: Not enough sys_id letters for all tasks"},
    {"column_keywords_with_commas_not_found",
     "column_keywords_with_commas_not_found.tp",
     "Unexpected EOF while looking for 'NAME'\n"},
    {"ctrl_z_ends_the_file", "ctrl_z_ends_the_file.tp",
     "Unexpected EOF while looking for 'END'\n"},
    {"directory_cannot_be_read", "", "Can't read configuration file {file}\n"},
    {"empty_file_fails_looking_for_start",
     "empty_file_fails_looking_for_start.tp",
     "Unexpected EOF while looking for 'START'\n"},
    {"end_on_last_line_without_line_feed",
     "end_on_last_line_without_line_feed.tp",
     "Unexpected EOF while looking for 'END'\n"},
    {"file_cannot_be_opened", "missing.tp",
     "Can't open configuration file {file}\n"},
    {"file_ends_after_execution_time", "file_ends_after_execution_time.tp",
     "Ill input task (number 2) in configuration file\n\n"},
    {"header_with_blank_before_line_feed",
     "header_with_blank_before_line_feed.tp",
     "Please check input file '{file}': it's probably wrong\n"},
    {"ill_first_of_three_stops_reading", "ill_first_of_three_stops_reading.tp",
     "Ill input task (number 3) in configuration file\n\n"},
    {"ill_third_of_three_task_lines", "ill_third_of_three_task_lines.tp",
     "Ill input task (number 1) in configuration file\n\n"},
    {"set_name_of_51_characters", "set_name_of_51_characters.tp",
     "Sorry: name[Set name of fifty-one characters: 123456789012345XY] longer than allowed (50 chars)\n"},
    {"start_without_delimiter_not_found",
     "start_without_delimiter_not_found.tp",
     "Unexpected EOF while looking for 'START'\n"},
    {"task_line_longer_than_buffer_spoils_the_set",
     "task_line_longer_than_buffer_spoils_the_set.tp",
     "Ill input task (number 1) in configuration file\n\n"},
    {"task_name_of_51_characters", "task_name_of_51_characters.tp",
     "Sorry: name[Task name of exactly fifty characters 1234567890123] longer than allowed (50 chars)\n"},
};

// Names the case in test listings, instead of its bytes.
void PrintTo(const refused_file& c, std::ostream* os) {
  *os << c.name;
}

class ReaderErrorTest : public ::testing::TestWithParam<refused_file> {};

TEST_P(ReaderErrorTest, PrintsTheInitializingLineThenItsMessage) {
  const refused_file& c = GetParam();
  // An empty file field leaves the path ending in "/reader/", which is the fixture directory
  // itself; that is how the directory case gets its input.
  std::string path = std::string(TICKPLAN_TEST_FIXTURES) + "/reader/" + c.file;
  std::string message = c.message;
  // Only the first {file} is filled in, and 6 is the length of that placeholder. Messages without
  // one must skip the replacement, since replace throws when given npos as its position.
  std::size_t at = message.find("{file}");
  if (at != std::string::npos) message.replace(at, 6, path);

  // The run gets the same path string that was put into the message, so a path echoed by the
  // reader must match exactly.
  testing::captured_program r = testing::run_in_process({"-e", path});
  // The whole output is compared, so anything printed after the initializing line fails the case.
  EXPECT_EQ(r.out, "\n\nInitializing program data structures...\n");
  EXPECT_EQ(r.err, message);
  EXPECT_EQ(r.status, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Refused, ReaderErrorTest, ::testing::ValuesIn(refused),
    [](const ::testing::TestParamInfo<refused_file>& info) {
      // Without this function the cases would be numbered by their place in the table, and adding
      // a row would rename those after it.
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace tickplan
