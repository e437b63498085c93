/*
 * Hands the command line to run_trace and returns its status.
 */
#include "trace/trace.h"

int main(int argc, char** argv) {
  return tickplan::run_trace(argc, argv);
}
