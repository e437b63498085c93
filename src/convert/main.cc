/*
 * Runs convert_program on the process's standard streams; its result becomes the exit status.
 */
#include <cstdio>

#include "convert/program.h"

int main(int argc, char** argv) {
  return tickplan::convert_program(argc, argv, stdout, stderr);
}
