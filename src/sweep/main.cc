/*
 * Hands the arguments and standard streams to sweep_program, whose result becomes the exit status.
 */
#include <cstdio>

#include "sweep/program.h"

int main(int argc, char** argv) {
  return tickplan::sweep_program(argc, argv, stdout, stderr);
}
