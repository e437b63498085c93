// The companions' command lines, built from arbitrary bytes, through each
// program's whole option handling in this process. The first byte picks
// the program (tickplan-trace, -analyze, -gen, -sweep or sweep's merge);
// the rest, split at line feeds, are its words, "@" standing for an
// example task-set file. Every run must end with a status, and any status
// but 0 with a message: a parser path that aborts, or that trips a
// sanitizer, stops the fuzzer.
//
// Nothing can be written anywhere: the process works in a directory that
// it has removed, where no file can be made, not even by root; a word
// cannot name another directory, since every slash is turned into '_'.
// So a command line that would start a long sweep or a batch of files is
// refused at its output directory, before any work, and a run stays
// short.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "analyze/program.h"
#include "fuzz_input.h"
#include "gen/program.h"
#include "sweep/program.h"
#include "trace/trace.h"

namespace {

using tickplan::testing::expect;

constexpr std::size_t MAX_WORDS = 24;
constexpr std::size_t MAX_WORD = 80;

int trace_entry(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return tickplan::run_trace(argc, argv, out, err);
}

struct companion {
  const char* name;
  int (*entry)(int, char**, std::FILE*, std::FILE*);
  const char* first_word;  ///< put before the fuzzed words, or none
};

constexpr companion COMPANIONS[] = {
    {"tickplan-trace", trace_entry, nullptr},
    {"tickplan-analyze", tickplan::analyze_program, nullptr},
    {"tickplan-gen", tickplan::gen_program, nullptr},
    {"tickplan-sweep", tickplan::sweep_program, nullptr},
    {"tickplan-sweep", tickplan::sweep_program, "merge"},
};

// Moves the process into a directory that no longer exists, once.
void work_nowhere() {
  static bool done = false;
  if (done) return;
  char pattern[] = "/tmp/tickplan-options-fuzz-XXXXXX";
  expect(mkdtemp(pattern) != nullptr, "mkdtemp");
  expect(chdir(pattern) == 0, "chdir");
  expect(rmdir(pattern) == 0, "rmdir");
  done = true;
}

// The words of the command line after the program's name.
std::vector<std::string> words_of(const uint8_t* data, std::size_t size,
                                  const char* first) {
  std::vector<std::string> words;
  if (first != nullptr) words.push_back(first);
  std::string word;
  auto finish = [&] {
    if (word == "@") word = std::string(TICKPLAN_EXAMPLES) + "/example.tp";
    if (words.size() < MAX_WORDS) words.push_back(word);
    word.clear();
  };
  for (std::size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\n') {
      finish();
    } else if (word.size() < MAX_WORD) {
      word += c == '/' ? '_' : c;
    }
  }
  if (size > 0) finish();
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  work_nowhere();
  const companion& program = COMPANIONS[data[0] % std::size(COMPANIONS)];
  std::vector<std::string> words =
      words_of(data + 1, size - 1, program.first_word);
  tickplan::testing::captured_program run = tickplan::testing::run_capturing(
      program.name, words, 1 << 20, program.entry);
  expect(run.status != 0 || run.err.empty() || run.err.back() == '\n',
         "a message ends its line");
  expect(run.status == 0 || !run.err.empty(), "a failed run says why");
  return 0;
}
