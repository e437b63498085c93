// Runs tickplan in this process, its streams in memory, for tests.
#ifndef TICKPLAN_TESTS_SUPPORT_HARNESS_H_
#define TICKPLAN_TESTS_SUPPORT_HARNESS_H_

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run.h"

namespace tickplan::testing {

/// What one run wrote and how it ended.
struct program_run {
  int status;
  std::string out;
  std::string err;
};

/// Runs tickplan with the arguments (the program name is added) and the
/// text as standard input.
inline program_run run_in_process(const std::vector<std::string>& args,
                                  const std::string& answers = "") {
  char* out_text = nullptr;
  char* err_text = nullptr;
  std::size_t out_size = 0, err_size = 0;
  std::FILE* out = open_memstream(&out_text, &out_size);
  std::FILE* err = open_memstream(&err_text, &err_size);
  std::string input = answers + " ";  // fmemopen needs a non-empty buffer
  std::FILE* in = fmemopen(input.data(), answers.size(), "r");

  std::vector<std::string> words = {"tickplan"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int status =
      run_program(static_cast<int>(words.size()), argv.data(), {out, err, in});

  std::fclose(out);
  std::fclose(err);
  std::fclose(in);
  program_run result{status, std::string(out_text, out_size),
                     std::string(err_text, err_size)};
  std::free(out_text);
  std::free(err_text);
  return result;
}

/// Writes the text to the path, byte for byte.
inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

/// The whole file, byte for byte.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tickplan::testing

#endif  // TICKPLAN_TESTS_SUPPORT_HARNESS_H_
