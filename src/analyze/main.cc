/*
 * Runs the analyser on the process's own arguments and standard streams.
 */
#include <cstdio>

#include "analyze/program.h"

int main(int argc, char** argv) {
  return tickplan::analyze_program(argc, argv, stdout, stderr);
}
