#include <cstdio>

#include "analysis/program.h"

int main(int argc, char** argv) {
  return tickplan::analyze_program(argc, argv, stdout, stderr);
}
