// Whole runs of every companion program, each in a child process of its
// own, once with every allocation granted and then with the N-th
// allocation refused, and again with every allocation from the N-th on
// refused, N counted from the start of the program's entry function (its
// main). Each run must end exactly as the full run does, or with
// "PROGRAM: Insufficient memory available" and the memory status, its
// output a beginning of the full run's, and every file it left in its
// output directory whole: byte for byte the full run's, no temporary
// file, no cut one. A child that dies by a signal (an abort) fails the
// test; they are all counted and reported.
//
// Past the first allocations, where option parsing and reading happen,
// N goes on in a stride that keeps every program to a bounded number of
// runs, so that the sanitizer builds finish in minutes.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analyze/program.h"
#include "cli/memory.h"
#include "convert/program.h"
#include "gen/program.h"
#include "refusal.h"
#include "sweep/program.h"
#include "trace/trace.h"

namespace {

namespace fs = std::filesystem;

using entry = std::function<int(int, char**, std::FILE*, std::FILE*)>;

// Every N up to this one is tried; after it, about as many again in all.
// A sanitizer's process costs far more to fork, and counts only
// operator new.
constexpr long EVERY_UP_TO = TICKPLAN_OOM_SANITIZED ? 150 : 400;
constexpr long SAMPLES_AFTER = TICKPLAN_OOM_SANITIZED ? 100 : 400;

// One command line of a companion; "@" in a word stands for the run's own
// empty output directory, "%" for the shared fixtures directory.
struct companion_run {
  const char* program;
  entry main;
  std::vector<std::string> args;
};

// How a child run ended and what it left.
struct outcome {
  bool signalled = false;
  int code = 0;  ///< the exit status, or the signal
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;  ///< path in the directory: bytes
  long allocations = 0;
};

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string replaced(std::string word, char mark, const std::string& by) {
  for (std::size_t at; (at = word.find(mark)) != std::string::npos;)
    word.replace(at, 1, by);
  return word;
}

// A shared page where a child leaves its count of allocations.
long* shared_count() {
  static long* count =
      static_cast<long*>(mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  return count;
}

class CompanionsOutOfMemory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // In memory where there is such a file system: the runs sync the
    // files they write, which on a disk costs more than the run.
    std::string pattern = (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                          std::string("/tickplan-oom-XXXXXX");
    root_ = mkdtemp(pattern.data());
    fixtures_ = root_ / "fixtures";
    fs::create_directories(fixtures_);
    // Two shards of one sweep, for merge.
    for (const char* shard : {"0/2", "1/2"}) {
      std::string dir =
          (fixtures_ / (std::string("shard") + shard[0])).string();
      std::vector<std::string> words = {"tickplan-sweep",
                                        "-n",
                                        "3",
                                        "--sets",
                                        "3",
                                        "--from",
                                        "0.5",
                                        "--to",
                                        "1",
                                        "--step",
                                        "0.5",
                                        "--threads",
                                        "1",
                                        "--shard",
                                        shard,
                                        "--out",
                                        dir};
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      ASSERT_EQ(tickplan::sweep_program(static_cast<int>(words.size()),
                                        argv.data(), stdout, stderr),
                0);
    }
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  // Runs the command line in a child with the plan armed for the run.
  outcome run(const companion_run& what, long refuse_at, bool from_then_on) {
    fs::path dir = root_ / "run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> words = {what.program};
    for (const std::string& word : what.args) {
      words.push_back(
          replaced(replaced(word, '@', dir.string()), '%', fixtures_.string()));
    }
    fs::path out_path = root_ / "out", err_path = root_ / "err";
    *shared_count() = -1;
    pid_t child = fork();
    if (child == 0) {
      std::FILE* out = std::fopen(out_path.c_str(), "w");
      std::FILE* err = std::fopen(err_path.c_str(), "w");
      static char out_buffer[1 << 16];
      std::setvbuf(out, out_buffer, _IOFBF, sizeof out_buffer);
      std::setvbuf(err, nullptr, _IONBF, 0);
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      tickplan::testing::arm(refuse_at, from_then_on);
      int status = 0;
      // What escapes the entry function escapes main: std::terminate.
      try {
        status =
            what.main(static_cast<int>(words.size()), argv.data(), out, err);
      } catch (const std::exception& e) {
        std::fprintf(err, "escaped: %s\n", e.what());
        std::abort();
      } catch (...) {
        std::abort();
      }
      *shared_count() = tickplan::testing::disarm();
      std::fflush(out);
      _exit(status & 0xff);
    }
    int how = 0;
    waitpid(child, &how, 0);
    outcome result;
    result.signalled = WIFSIGNALED(how);
    result.code = result.signalled ? WTERMSIG(how) : WEXITSTATUS(how);
    result.out = read_all(out_path);
    result.err = read_all(err_path);
    result.allocations = *shared_count();
    for (const fs::directory_entry& file :
         fs::recursive_directory_iterator(dir)) {
      // The sweep's lock (its process number) and journal (kept for
      // --resume when a sweep fails) are its working files, not results.
      std::string name = file.path().filename().string();
      if (!file.is_directory() && name.rfind(".tickplan-sweep.", 0) != 0)
        result.files[fs::relative(file.path(), dir).string()] =
            read_all(file.path());
    }
    return result;
  }

  // Checks every cut run of the command line against its full run.
  void check_every_refusal(const companion_run& what) {
    std::string label = what.program;
    for (const std::string& word : what.args) label += " " + word;
    outcome full = run(what, 0, false);
    ASSERT_FALSE(full.signalled) << label;
    ASSERT_GT(full.allocations, 0) << label << ": " << full.err;
    std::string message =
        std::string(what.program) + ": Insufficient memory available\n";
    long stride =
        std::max(1L, (full.allocations - EVERY_UP_TO) / SAMPLES_AFTER);
    long runs = 0, aborted = 0, refused = 0;
    for (long n = 1; n <= full.allocations + 1;
         n += n < EVERY_UP_TO ? 1 : stride) {
      for (bool from_then_on : {false, true}) {
        SCOPED_TRACE(label + ", allocation " + std::to_string(n) +
                     (from_then_on ? " and after" : "") + " refused");
        outcome cut = run(what, n, from_then_on);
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
        EXPECT_EQ(cut.code, tickplan::MEMORY_STATUS) << cut.err;
        if (cut.err.size() < message.size()) {
          ADD_FAILURE() << "no memory message: " << cut.err;
          continue;
        }
        std::string before = cut.err.substr(0, cut.err.size() - message.size());
        EXPECT_EQ(cut.err.substr(before.size()), message);
        EXPECT_EQ(full.err.compare(0, before.size(), before), 0) << cut.err;
        EXPECT_EQ(full.out.compare(0, cut.out.size(), cut.out), 0)
            << "output lost or changed";
      }
    }
    std::printf(
        "%s: %ld allocations; %ld runs, %ld with the memory message, %ld aborted\n",
        label.c_str(), full.allocations, runs, refused, aborted);
  }

  static inline fs::path root_;
  static inline fs::path fixtures_;
};

int trace_main(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return tickplan::run_trace(argc, argv, out, err);
}

const std::string EXAMPLES = TICKPLAN_EXAMPLES;

TEST_F(CompanionsOutOfMemory, Trace) {
  check_every_refusal(
      {"tickplan-trace", trace_main, {"-r", EXAMPLES + "/example.tp"}});
  check_every_refusal({"tickplan-trace",
                       trace_main,
                       {"-l", EXAMPLES + "/overload.tp", "--format", "csv",
                        "-o", "@/jobs.csv"}});
  check_every_refusal({"tickplan-trace",
                       trace_main,
                       {"-m", EXAMPLES + "/muf_question.tp", "--format", "json",
                        "-o", "@/run.json"}});
  check_every_refusal(
      {"tickplan-trace", trace_main, {"-e", EXAMPLES + "/missing.tp"}});
}

// The model form: the reader of model files and the engine.
TEST_F(CompanionsOutOfMemory, TraceModel) {
  check_every_refusal({"tickplan-trace",
                       trace_main,
                       {EXAMPLES + "/models/brake_controller.toml", "--policy",
                        "dm", "--format", "text"}});
  check_every_refusal({"tickplan-trace",
                       trace_main,
                       {EXAMPLES + "/models/on_miss.toml", "--policy", "rm",
                        "--format", "json", "-o", "@/run.json"}});
}

TEST_F(CompanionsOutOfMemory, Convert) {
  check_every_refusal({"tickplan-convert",
                       tickplan::convert_program,
                       {EXAMPLES + "/example.tp"}});
  check_every_refusal(
      {"tickplan-convert",
       tickplan::convert_program,
       {EXAMPLES + "/models/constrained_deadline.json", "-o", "@/m.toml"}});
}

TEST_F(CompanionsOutOfMemory, Analyze) {
  check_every_refusal({"tickplan-analyze",
                       tickplan::analyze_program,
                       {EXAMPLES + "/example.tp"}});
  check_every_refusal({"tickplan-analyze",
                       tickplan::analyze_program,
                       {"--json", EXAMPLES + "/overload.tp"}});
}

TEST_F(CompanionsOutOfMemory, Gen) {
  check_every_refusal(
      {"tickplan-gen", tickplan::gen_program, {"-n", "5", "-u", "0.8"}});
  check_every_refusal(
      {"tickplan-gen",
       tickplan::gen_program,
       {"-n", "3", "-u", "0.7", "--count", "3", "--out", "@/sets"}});
  check_every_refusal({"tickplan-gen", tickplan::gen_program, {"--help"}});
  check_every_refusal(
      {"tickplan-gen", tickplan::gen_program, {"-n", "30", "-u", "0.7"}});
}

TEST_F(CompanionsOutOfMemory, Sweep) {
  check_every_refusal({"tickplan-sweep",
                       tickplan::sweep_program,
                       {"-n", "3", "--sets", "3", "--from", "0.5", "--to", "1",
                        "--step", "0.5", "--threads", "2", "--out", "@"}});
}

TEST_F(CompanionsOutOfMemory, Merge) {
  check_every_refusal({"tickplan-sweep",
                       tickplan::sweep_program,
                       {"merge", "--out", "@", "%/shard0", "%/shard1"}});
}

}  // namespace
