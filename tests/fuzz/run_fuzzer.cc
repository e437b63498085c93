// Feeds arbitrary bytes to the program as a task-set file, under each
// policy in turn, with the answers to any question taken from the input's
// first byte. Any crash, hang or sanitizer report is a fault.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/run.h"
#include "taskset/task.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      "/tmp/tickplan_fuzz_" + std::to_string(getpid()) + ".tp";
  if (size == 0) return 0;
  const char* options[] = {"-r", "-e", "-l", "-m"};
  std::string option = options[data[0] & 3];
  std::string answers = (data[0] & 4) ? "y\ny\ny\n" : "\n";

  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  std::FILE* out = std::fopen("/dev/null", "w");
  std::FILE* in = fmemopen(answers.data(), answers.size(), "r");
  tickplan::out_stream = out;
  tickplan::err_stream = out;
  tickplan::in_stream = in;
  char name[] = "tickplan";
  char* argv[] = {name, option.data(), const_cast<char*>(path.c_str()),
                  nullptr};
  tickplan::reset_run_state();
  tickplan::run_program(3, argv);
  tickplan::reset_run_state();
  std::fclose(out);
  std::fclose(in);
  return 0;
}
