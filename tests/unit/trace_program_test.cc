// tickplan-trace as a whole program: its command line, a refused file, and
// where its output goes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/harness.h"
#include "../support/trace_harness.h"
#include "cli/command_line.h"
#include "trace/trace.h"

namespace tickplan {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class TraceProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so different tests of this fixture do not see each
    // other's files.
    dir_ =
        fs::path(::testing::TempDir()) /
        ("trace_program_" +
         std::string(
             ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // An earlier run that was cut short may have left its folder behind. Since files() is compared
    // with exact lists, leftovers would fail the tests; removing a folder that does not exist is
    // no error.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    set_ = (dir_ / "set.tp").string();
    // The last tick, 9, is relied on below: --from 10 is refused as lying after it, and --to 500
    // is cut to it.
    testing::write_file(
        set_, testing::task_set_file("Small", 9,
                                     {"A, HIGH, 5, 2.", "B, low, 10, 4."}));
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Gives the bare names in sorted order, because directory_iterator promises no order. Tests
  // compare the whole list, so a forgotten temporary file shows up as an extra name.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
  std::string set_;
};

TEST_F(TraceProgramTest, ABadCommandLineNamesWhatIsWrongWithStatus2) {
  // SET stands for the path of the fixture's task set and is replaced in the loop. Each second
  // string is a piece of the message that must name the fault. A number alone is not enough for
  // --width: 20 is refused just as "wide" is.
  struct {
    std::vector<std::string> args;
    std::string named;
  } cases[] = {
      {{}, "policy letter"},
      {{"SET"}, "policy letter"},
      {{"-x", "SET"}, "'-x'"},
      {{"-e"}, "a task-set file must follow -e"},
      {{"-e", "SET", "--bogus"}, "--bogus"},
      {{"-e", "SET", "--format", "pdf"}, "--format"},
      {{"-e", "SET", "--width", "wide"}, "--width"},
      {{"-e", "SET", "--width", "20"}, "--width"},
      {{"-e", "SET", "--from", "-1"}, "--from"},
      {{"-e", "SET", "--from", "6", "--to", "5"}, "--from 6 lies after --to 5"},
      {{"-e", "SET", "--format", "csv", "--to", "5"}, "--format svg"},
      {{"-e", "SET", "stray"}, "stray"},
      {{"-e", "SET", "--from", "10"}, "--from 10 lies after the last tick, 9"},
  };
  for (auto& c : cases) {
    for (std::string& arg : c.args) arg = arg == "SET" ? set_ : arg;
    testing::captured_program run = testing::run_trace_in_process(c.args);
    SCOPED_TRACE(c.named);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
  }
}

TEST_F(TraceProgramTest, HelpAndVersion) {
  // In the third case a complete run is asked for as well; --help still wins and nothing is
  // simulated into the output.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"-e", set_, "--help"}}) {
    testing::captured_program help = testing::run_trace_in_process(args);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_NE(
        help.out.find(
            "Usage: tickplan-trace -[e|l|m|r] FILE [--format svg|csv|json]"),
        std::string::npos);
  }
  testing::captured_program version =
      testing::run_trace_in_process({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out,
            std::string("tickplan-trace ") + TICKPLAN_VERSION + "\n");
}

// A file tickplan refuses: its very message, status -1 (255), nothing on
// standard output, and no output file made or replaced.
TEST_F(TraceProgramTest, ARefusedFileGetsTickplansMessageAndWritesNothing) {
  std::string missing = (dir_ / "missing.tp").string();
  std::string empty_set = (dir_ / "empty.tp").string();
  std::string wrong = (dir_ / "wrong.tp").string();
  testing::write_file(empty_set, testing::task_set_file("None", 9, {}));
  testing::write_file(wrong, "not a task set\n");
  // An output file that already exists, to show that a refused input does not cost the user the
  // older picture.
  std::string kept = (dir_ / "kept.svg").string();
  testing::write_file(kept, "old");
  for (const std::string& file : {missing, empty_set, wrong, dir_.string()}) {
    // What tickplan says about the file is the yardstick, so its wording can change without
    // touching this test as long as both programs change together.
    testing::captured_program tickplan = testing::run_in_process({"-l", file});
    ASSERT_EQ(tickplan.status, -1);
    // An empty string means no -o. The three rounds cover standard output, a file that does not
    // exist yet and one that does.
    for (const std::string& out :
         {std::string(), (dir_ / "new.svg").string(), kept}) {
      std::vector<std::string> args = {"-l", file};
      if (!out.empty()) args.insert(args.end(), {"-o", out});
      testing::captured_program trace = testing::run_trace_in_process(args);
      EXPECT_EQ(trace.status, -1);
      EXPECT_EQ(trace.err, tickplan.err);
      EXPECT_EQ(trace.out, "");
    }
  }
  EXPECT_EQ(testing::read_file(kept), "old");
  // Neither new.svg nor a temporary file may appear in the list, which shows that the refusals
  // left nothing behind.
  EXPECT_EQ(files(), (std::vector<std::string>{"empty.tp", "kept.svg", "set.tp",
                                               "wrong.tp"}));
}

TEST_F(TraceProgramTest, OutputFileGetsTheWholeDocumentAndNothingElseIsLeft) {
  for (const char* format : {"svg", "csv", "json"}) {
    // The same run to standard output gives the expected text for the file, so each format is
    // checked without writing its content down here.
    testing::captured_program to_stdout =
        testing::run_trace_in_process({"-E", set_, "--format", format});
    ASSERT_EQ(to_stdout.status, 0);
    std::string out = (dir_ / "out").string();
    testing::write_file(out,
                        "an older, longer file that must not shine through");
    // Mode 0640 is set on purpose: the output arrives by a rename over the old file, which would
    // bring the new file's own mode along unless the old one is carried over.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write |
                             fs::perms::group_read);
    testing::captured_program to_file = testing::run_trace_in_process(
        {"-E", set_, "--format", format, "-o", out});
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(testing::read_file(out), to_stdout.out);
    EXPECT_EQ(fs::status(out).permissions(), fs::perms::owner_read |
                                                 fs::perms::owner_write |
                                                 fs::perms::group_read);
    EXPECT_EQ(files(), (std::vector<std::string>{"out", "set.tp"}));
  }
  testing::captured_program dash =
      testing::run_trace_in_process({"-e", set_, "-o", "-", "--format", "csv"});
  EXPECT_EQ(dash.status, 0);
  // rfind with position 0 matches only at the very start, so this asks whether the output begins
  // with the CSV header.
  EXPECT_EQ(dash.out.rfind("task,name,", 0), 0u);
}

TEST_F(TraceProgramTest, OutputThatCannotBeWrittenIsAFailure) {
  // The parent folder is missing, so no file can be made there. The message is checked up to the
  // colon after the path; the reason behind it is not compared.
  std::string nowhere = (dir_ / "no such folder" / "out.svg").string();
  testing::captured_program run =
      testing::run_trace_in_process({"-r", set_, "-o", nowhere});
  EXPECT_EQ(run.status, FAILURE_STATUS);
  EXPECT_NE(run.err.find("tickplan-trace: cannot write " + nowhere + ": "),
            std::string::npos)
      << run.err;
  // A directory in the way: the rename fails and the temporary file goes.
  fs::create_directory(dir_ / "taken");
  run = testing::run_trace_in_process(
      {"-r", set_, "-o", (dir_ / "taken").string()});
  EXPECT_EQ(run.status, FAILURE_STATUS);
  // The directory named taken is still there and no temporary file lies beside it.
  EXPECT_EQ(files(), (std::vector<std::string>{"set.tp", "taken"}));
}

// Standard output on a full device, for a picture and for the help. The
// device is a node like /dev/full (character 1, 7) made in the test's own
// folder, so every write gets a real ENOSPC; without the right to mknod
// (not root) the test is skipped, unless TICKPLAN_REQUIRE_DEVICES=1.
TEST_F(TraceProgramTest, StandardOutputOnAFullDeviceIsAFailure) {
  std::string device = (dir_ / "full").string();
  if (::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 7)) != 0) {
    std::string why = "cannot make a full-device node in " + dir_.string() +
                      ": " + std::strerror(errno);
    // Where the device test must not be passed over in silence, this variable turns the skip into
    // a failure. Both macros return from the test, so the loop below runs only with a working
    // device.
    const char* required = std::getenv("TICKPLAN_REQUIRE_DEVICES");
    if (required != nullptr && std::string(required) == "1")
      FAIL() << why << ", and TICKPLAN_REQUIRE_DEVICES=1 requires it";
    GTEST_SKIP() << why;
  }
  for (const char* last : {"-r", "--help"}) {
    std::FILE* full = std::fopen(device.c_str(), "w");
    ASSERT_NE(full, nullptr);
    testing::capture err_text;
    std::FILE* err = testing::open_capture(err_text);
    // One array serves both rounds. With "-r" as last the count passed is 3, so the fourth entry
    // is not an argument and a picture is drawn; with "--help" the count is 4.
    const char* argv[] = {"tickplan-trace", "-r", set_.c_str(), last, nullptr};
    // run_trace is called directly because the harness would put its own capture in place of the
    // device. The status is taken before fclose(full), so run_trace has to flush and check the
    // stream itself: a short text such as the help can sit in the buffer and fail only when
    // flushed.
    EXPECT_EQ(run_trace(std::string(last) == "-r" ? 3 : 4, argv, full, err),
              FAILURE_STATUS);
    std::fclose(full);
    std::fclose(err);
    EXPECT_EQ(err_text.text,
              "tickplan-trace: Write error on standard output\n");
  }
}

TEST_F(TraceProgramTest, AWindowPastTheLastTickIsCutThere) {
  // Unlike --from, a --to beyond the end is no error: 500 becomes 9, and the picture states the
  // window really drawn.
  testing::captured_program run =
      testing::run_trace_in_process({"-e", set_, "--from", "5", "--to", "500"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("data-from=\"5\" data-to=\"9\""), std::string::npos);
}

}  // namespace
}  // namespace tickplan
