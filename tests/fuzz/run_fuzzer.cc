// Whole runs of tickplan in this process. The first byte chooses the
// policy, the form of the command line, whether the last byte holds the
// answers to the MUF question and whether standard output fails after a
// number of bytes given by the byte before; the rest is the task-set file.
// Every property of run_oracle.h is checked on every input.
#include <cstddef>
#include <cstdint>

#include "run_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  tickplan::testing::check_whole_run(data, size);
  return 0;
}
