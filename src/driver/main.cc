#include <cstdio>

#include "driver/run.h"

int main(int argc, char** argv) {
  // One buffered stream for all reports; it is flushed at the end of the
  // run and before the program waits for an answer.
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  return tickplan::run_program(argc, argv);
}
