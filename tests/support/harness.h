// Runs tickplan in this process, its streams in memory, for tests.
#ifndef TICKPLAN_TESTS_SUPPORT_HARNESS_H_
#define TICKPLAN_TESTS_SUPPORT_HARNESS_H_

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture.h"
#include "driver/run.h"

namespace tickplan::testing {

/// Runs tickplan with the arguments (the program name is added) and the
/// answers as standard input, its standard output taking at most `room`
/// bytes.
inline captured_program run_in_process(const std::vector<std::string>& args,
                                       const std::string& answers = "",
                                       std::size_t room = SIZE_MAX) {
  std::string input = answers + " ";  // fmemopen needs a non-empty buffer
  std::FILE* in = fmemopen(input.data(), answers.size(), "r");
  if (in == nullptr) throw std::runtime_error("cannot open the answers");
  captured_program run = run_capturing(
      "tickplan", args, room,
      [in](int argc, char** argv, std::FILE* out, std::FILE* err) {
        return run_program(argc, argv, {out, err, in});
      });
  std::fclose(in);
  return run;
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
