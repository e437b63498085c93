/*
 * Hands the arguments and both output streams to gen_program.
 */
#include <cstdio>

#include "gen/program.h"

int main(int argc, char** argv) {
  return tickplan::gen_program(argc, argv, stdout, stderr);
}
