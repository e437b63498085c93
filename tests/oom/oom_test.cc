// Whole in-process runs of the example sets under every policy, once with
// every allocation granted and then with the N-th allocation refused, for
// every N the run makes, and again with every allocation from the N-th on
// refused. Each run must either absorb the refusal (a stream that goes
// unbuffered) and print exactly what the full run prints, or end with the
// memory message and status -1, having kept what it already wrote. An
// abort stops the binary with the run it happened in.
//
// This binary replaces the global allocation functions, so it is kept
// apart from the other tests. Under a sanitizer, which owns malloc, only
// operator new is replaced.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "driver/run.h"
#include "refusal.h"
#include "taskset/fail.h"

namespace {

using tickplan::testing::capture;
using tickplan::testing::open_capture;
using tickplan::testing::plan;

// One example run: its arguments and its answers.
struct example_run {
  std::string file;
  char policy;
  std::string answers;
  /// Whether standard output brings its own buffer, as tickplan's main
  /// gives it, or leaves stdio to allocate one at the first write.
  bool own_buffer = true;
};

struct outcome {
  int status;
  std::string out;
  std::string err;
  long allocations;
};

// Runs tickplan in this process with the plan armed for the run alone.
// Standard output is buffered as the program buffers it; standard error
// is unbuffered, as it is.
outcome run_armed(const example_run& example, long refuse_at,
                  bool from_then_on) {
  static char out_buffer[1 << 16];
  capture out, err;
  out.text.reserve(1 << 20);
  err.text.reserve(1 << 12);
  std::FILE* out_stream = open_capture(out);
  std::FILE* err_stream = open_capture(err);
  if (example.own_buffer)
    std::setvbuf(out_stream, out_buffer, _IOFBF, sizeof out_buffer);
  std::setvbuf(err_stream, nullptr, _IONBF, 0);
  std::string answers = example.answers + " ";
  std::FILE* in_stream = fmemopen(answers.data(), example.answers.size(), "r");

  std::string option = {'-', example.policy};
  std::string path = std::string(TICKPLAN_EXAMPLES) + "/" + example.file;
  std::string name = "tickplan";
  char* argv[] = {name.data(), option.data(), path.data(), nullptr};

  tickplan::testing::arm(refuse_at, from_then_on);
  int status =
      tickplan::run_program(3, argv, {out_stream, err_stream, in_stream});
  long allocations = tickplan::testing::disarm();

  std::fclose(in_stream);
  std::fclose(err_stream);
  std::fclose(out_stream);
  return {status, out.text, err.text, allocations};
}

// Tells which run was going on when the process is about to abort.
[[noreturn]] void report_abort() {
  tickplan::testing::disarm();
  std::fprintf(stderr, "abort in %s with allocation %ld refused%s\n",
               plan.label, plan.refuse_at,
               plan.from_then_on ? " and every one after" : "");
  std::abort();
}

std::vector<example_run> example_runs() {
  std::vector<example_run> runs;
  for (const char* file :
       {"example.tp", "overload.tp", "harmonic.tp", "muf_question.tp"}) {
    for (char policy : {'r', 'e', 'l', 'm'}) runs.push_back({file, policy, ""});
  }
  runs.push_back({"muf_question.tp", 'm', "y\n"});
  runs.push_back({"muf_question.tp", 'm', "\n"});
  for (char policy : {'r', 'm'})
    runs.push_back({"overload.tp", policy, "", false});
  return runs;
}

TEST(OutOfMemory, EveryAllocationOfEveryExampleRun) {
  std::set_terminate(report_abort);
  long refused_runs = 0, absorbed_runs = 0, counted = 0;
  for (const example_run& example : example_runs()) {
    std::string label = example.file + " -" + example.policy +
                        (example.answers.empty()   ? ""
                         : example.answers == "\n" ? " refused"
                                                   : " answered y") +
                        (example.own_buffer ? "" : ", stdio's buffer");
    plan.label = label.c_str();
    outcome full = run_armed(example, 0, false);
    ASSERT_EQ(full.status, 0) << label << full.err;
    counted += full.allocations;
    std::printf("%s: %ld\n", label.c_str(), full.allocations);
    for (long n = 1; n <= full.allocations + 1; ++n) {
      for (bool from_then_on : {false, true}) {
        SCOPED_TRACE(label + ", allocation " + std::to_string(n) +
                     (from_then_on ? " and after" : "") + " refused");
        outcome cut = run_armed(example, n, from_then_on);
        if (cut.status == 0) {
          ++absorbed_runs;
          EXPECT_EQ(cut.out, full.out);
          EXPECT_EQ(cut.err, full.err);
          continue;
        }
        ++refused_runs;
        EXPECT_EQ(cut.status, -1);
        EXPECT_EQ(cut.err, tickplan::OUT_OF_MEMORY);
        EXPECT_EQ(full.out.compare(0, cut.out.size(), cut.out), 0)
            << "output lost or changed";
      }
    }
  }
  plan.label = "";
  std::printf(
      "%ld allocations in full runs; %ld runs ended with the memory message, %ld absorbed the refusal\n",
      counted, refused_runs, absorbed_runs);
  // Without a sanitizer every allocation is counted, the task file's
  // stream among them.
  if (!TICKPLAN_OOM_SANITIZED) {
    EXPECT_GT(refused_runs, 0);
  }
}

}  // namespace
