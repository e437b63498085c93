#include "driver/run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../support/harness.h"
#include "taskset/run_state.h"

namespace tickplan {
namespace {

using testing::captured_program;

// Runs the program in this process on a task-set file made from `text`.
captured_program RunProgram(const char* option, const std::string& text,
                            const std::string& answers = "") {
  // One name per test, since the report shows it and tests run in parallel.
  std::string path =
      ::testing::TempDir() + "tickplan_" +
      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tp";
  testing::write_file(path, text);
  captured_program result = testing::run_in_process({option, path}, answers);
  std::remove(path.c_str());
  return result;
}

const char* const kExample =
    "CONFIGURATION FILE:\n"
    "start:\n"
    "test set: Example set\n"
    "MAXTIME: 100\n"
    "Number of Application Tasks: 3\n"
    "application tasks description:\n"
    "Name          Criticality  Period  Execution_time\n"
    "Sensor poll, HIGH, 10, 2.\n"
    "Control loop, high, 20, 5.\n"
    "Logger, low, 50, 10.\n"
    "end.\n";

// Runs share one process: every run starts from the same state, so the
// same input gives the same bytes again, whatever ran before it.
TEST(RunTest, RunsInOneProcessRepeatExactly) {
  const char* options[] = {"-r", "-e", "-l", "-m"};
  for (const char* option : options) {
    captured_program first = RunProgram(option, kExample, "y\n");
    ASSERT_EQ(first.status, 0) << option << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_NE(first.out.find("Cross-reference Names:\na\tSensor poll\n"),
              std::string::npos);
    captured_program again = RunProgram(option, kExample, "y\n");
    EXPECT_EQ(again.out, first.out) << option;
  }
}

TEST(RunTest, AnErrorEndsTheRunWithMinusOne) {
  captured_program r = RunProgram("-e", "CONFIGURATION FILE:\nstart:\n");
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.err, "Unexpected EOF while looking for 'TEST SET'\n");
  // A run after a failed one is unaffected by it.
  EXPECT_EQ(RunProgram("-e", kExample).status, 0);
}

TEST(RunTest, MufRefusalEndsWithZero) {
  std::string text = kExample;
  text.replace(text.find("Logger, low, 50, 10."), 20, "Logger, HIGH, 50, 45.");
  captured_program r = RunProgram("-m", text, "n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(r.out.size() - 26), "\nContinue anyway? (y/[N]) ");
}

}  // namespace
}  // namespace tickplan
