// Decides task-set files as tickplan-sweep decides its sets and prints one
// line of 0/1 verdicts per file, in the order of the sweep's tests. The
// speed benchmark builds it against two revisions of the library and runs
// both on one fixed batch of files, so that their instructions per set
// and their verdicts can be compared.
#include <cstdio>

#include "sweep/verdicts.h"
#include "taskset/fail.h"
#include "taskset/loader.h"
#include "taskset/run_state.h"

int main(int argc, char** argv) {
  using namespace tickplan;
  for (int k = 1; k < argc; ++k) {
    begin_run({nullptr, stderr, nullptr});
    try {
      task_set set = read_task_set(argv[k], stderr);
      set_verdict v = decide_set(set);
      std::printf("%s", argv[k]);
      for (bool accepted : v.accepted) std::printf(",%d", accepted ? 1 : 0);
      std::printf("\n");
    } catch (const run_exit&) {
      std::printf("%s,refused\n", argv[k]);
    }
  }
  return 0;
}
