#include <cstdio>

#include "cli/memory.h"
#include "sweep/program.h"

// Before every other object of the program is built (CLI11's header
// builds its validators in each unit that includes it), so that memory
// refused that early ends with the message too, never an abort.
[[gnu::constructor(101)]] static void arm_memory_rule() {
  tickplan::arm_memory_rule_for_process("tickplan-sweep");
}

int main(int argc, char** argv) {
  return tickplan::sweep_program(argc, argv, stdout, stderr);
}
