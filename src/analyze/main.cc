#include <cstdio>

#include "analyze/program.h"
#include "cli/memory.h"

// Before every other object of the program is built (CLI11's header
// builds its validators in each unit that includes it), so that memory
// refused that early ends with the message too, never an abort.
[[gnu::constructor(101)]] static void arm_memory_rule() {
  tickplan::arm_memory_rule_for_process("tickplan-analyze");
}

int main(int argc, char** argv) {
  return tickplan::analyze_program(argc, argv, stdout, stderr);
}
