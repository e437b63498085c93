#include "taskset/run_state.h"

namespace tickplan {

thread_local constinit run_state run;
thread_local constinit run_space_areas run_space{};

void begin_run(const run_streams& streams) {
  scan_close();
  run = run_state{};
  run.pool.slots = run_space.pool_slots;
  run.out = streams.out;
  run.err = streams.err;
  run.in = streams.in;
}

}  // namespace tickplan
