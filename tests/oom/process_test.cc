// Whole runs of every program as processes of their own, with LD_PRELOAD
// refusing the N-th allocation of the process, counted from its very first
// one (the C++ runtime's emergency pool, CLI11's validators built by static
// initialisers, then main), and again every allocation from the N-th on.
// Each run must end exactly as the full run does, or with the memory
// message and the memory status: never by a signal (an abort). What it
// wrote must be a beginning of the full run's output, and every file it
// left in its output directory one of the full run's, whole.
//
// Every N is tried up to well past the option parsing, then about as many
// again spread over the rest of the run. Under a sanitizer, which must
// come first among the libraries and owns malloc, the test is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "refusal.h"

namespace {

namespace fs = std::filesystem;

constexpr long EVERY_UP_TO = 300;
constexpr long SAMPLES_AFTER = 150;

// How a run ended and what it left.
struct ending {
  bool signalled = false;
  int code = 0;  ///< the exit status, or the signal
  std::string out, err;
  std::map<std::string, std::string> files;
  long allocations = 0;
};

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ProcessOutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TICKPLAN_OOM_SANITIZED)
      GTEST_SKIP() << "a sanitizer's programs take no allocator of ours";
    std::string pattern = (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                          std::string("/tickplan-oom-process-XXXXXX");
    root_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    if (!root_.empty()) fs::remove_all(root_);
  }

  // Runs the program with the words ("@" standing for its own empty
  // output directory) and allocation `refuse_at` refused (0: none).
  ending run(const std::vector<std::string>& words, long refuse_at,
             bool from_then_on) {
    fs::path dir = root_ / "run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> args;
    for (std::string word : words) {
      for (std::size_t at; (at = word.find('@')) != std::string::npos;)
        word.replace(at, 1, dir.string());
      args.push_back(word);
    }
    fs::path out = root_ / "out", err = root_ / "err", count = root_ / "count";
    fs::remove(count);
    std::vector<std::string> env = {
        "LD_PRELOAD=" TICKPLAN_REFUSE_PRELOAD,
        "TICKPLAN_REFUSE_AT=" + std::to_string(refuse_at),
        std::string("TICKPLAN_REFUSE_FROM_THEN_ON=") +
            (from_then_on ? "1" : "0"),
        "TICKPLAN_ALLOCATION_COUNT=" + count.string(), "LC_ALL=C"};
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
      int in = ::open("/dev/null", O_RDONLY);
      int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || o < 0 || e < 0) _exit(120);
      ::dup2(in, 0);
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::execve(argv[0], argv.data(), envp.data());
      _exit(121);
    }
    int how = 0;
    ::waitpid(child, &how, 0);
    ending result;
    result.signalled = WIFSIGNALED(how);
    result.code = result.signalled ? WTERMSIG(how) : WEXITSTATUS(how);
    result.out = read_all(out);
    result.err = read_all(err);
    std::string counted = read_all(count);
    result.allocations = counted.empty() ? -1 : std::stol(counted);
    for (const fs::directory_entry& file :
         fs::recursive_directory_iterator(dir)) {
      // The sweep's lock and journal are its working files, not results.
      std::string name = file.path().filename().string();
      if (!file.is_directory() && name.rfind(".tickplan-sweep.", 0) != 0)
        result.files[fs::relative(file.path(), dir).string()] =
            read_all(file.path());
    }
    return result;
  }

  // Checks every cut run of the command line against its full run; the
  // memory message ends standard error and the status is `memory_status`.
  void check_every_refusal(const std::vector<std::string>& words,
                           const std::string& message, int memory_status) {
    std::string label;
    for (const std::string& word : words) label += word + " ";
    ending full = run(words, 0, false);
    ASSERT_FALSE(full.signalled) << label;
    ASSERT_GT(full.allocations, 0) << label << full.err;
    long stride =
        std::max(1L, (full.allocations - EVERY_UP_TO) / SAMPLES_AFTER);
    long runs = 0, refused = 0, aborted = 0;
    for (long n = 1; n <= full.allocations + 1;
         n += n < EVERY_UP_TO ? 1 : stride) {
      for (bool from_then_on : {false, true}) {
        SCOPED_TRACE(label + "with allocation " + std::to_string(n) +
                     (from_then_on ? " and after" : "") + " refused");
        ending cut = run(words, n, from_then_on);
        ++runs;
        if (cut.signalled) {
          ++aborted;
          ADD_FAILURE() << "ended by signal " << cut.code << ": " << cut.err;
          continue;
        }
        for (const auto& [name, bytes] : cut.files) {
          auto whole = full.files.find(name);
          EXPECT_TRUE(whole != full.files.end() && whole->second == bytes)
              << name << " is not a file of the full run, whole";
        }
        if (cut.code == full.code && cut.out == full.out &&
            cut.files == full.files &&
            (cut.err == full.err ||
             tickplan::testing::fewer_threads(cut.err, full.err)))
          continue;
        ++refused;
        EXPECT_EQ(cut.code, memory_status) << cut.err;
        bool told = cut.err.size() >= message.size() &&
                    cut.err.compare(cut.err.size() - message.size(),
                                    message.size(), message) == 0;
        EXPECT_TRUE(told) << "no memory message: " << cut.err;
        if (!told) continue;
        std::string before = cut.err.substr(0, cut.err.size() - message.size());
        EXPECT_EQ(full.err.compare(0, before.size(), before), 0) << cut.err;
        EXPECT_EQ(full.out.compare(0, cut.out.size(), cut.out), 0)
            << "output lost or changed";
      }
    }
    std::printf(
        "%s: %ld allocations; %ld runs, %ld with the memory message, %ld aborted\n",
        label.c_str(), full.allocations, runs, refused, aborted);
  }

  // The message and status of a companion.
  void check_companion(const char* program,
                       const std::vector<std::string>& args) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::string name = fs::path(program).filename().string();
    check_every_refusal(words, name + ": Insufficient memory available\n", 1);
  }

  fs::path root_;
};

const std::string EXAMPLES = TICKPLAN_EXAMPLES;

TEST_F(ProcessOutOfMemory, Tickplan) {
  // tickplan's own message, without a line feed, and its status -1.
  check_every_refusal({TICKPLAN_PROGRAM, "-r", EXAMPLES + "/example.tp"},
                      "Insufficient memory available", 255);
  check_every_refusal({TICKPLAN_PROGRAM, "-m", EXAMPLES + "/muf_question.tp"},
                      "Insufficient memory available", 255);
}

TEST_F(ProcessOutOfMemory, Companions) {
  check_companion(TICKPLAN_ANALYZE_PROGRAM,
                  {"--json", EXAMPLES + "/example.tp"});
  check_companion(TICKPLAN_ANALYZE_PROGRAM, {"--help"});
  check_companion(TICKPLAN_TRACE_PROGRAM,
                  {"-m", EXAMPLES + "/muf_question.tp", "--format", "csv", "-o",
                   "@/jobs.csv"});
  check_companion(TICKPLAN_TRACE_PROGRAM, {"-x", EXAMPLES + "/example.tp"});
  check_companion(TICKPLAN_GEN_PROGRAM,
                  {"-n", "3", "-u", "0.7", "--count", "2", "--out", "@/sets"});
  check_companion(TICKPLAN_SWEEP_PROGRAM,
                  {"-n", "3", "--sets", "2", "--from", "0.5", "--to", "1",
                   "--step", "0.5", "--threads", "2", "--out", "@"});
}

}  // namespace
