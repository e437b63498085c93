#include <cstdio>

#include "driver/run.h"

int main(int argc, char** argv) {
  // The run gathers its report in its own output buffer and hands it to
  // the stream a full buffer at a time, before any message on standard
  // error and before it waits for an answer; a second buffer in the stream
  // would only copy every byte once more.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  tickplan::end_process_when_memory_runs_out();
  return tickplan::run_program(argc, argv);
}
