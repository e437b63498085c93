#include "taskset/run_state.h"

#include <memory>

namespace tickplan {

#ifdef TICKPLAN_RUN_ON_HEAP
namespace {
[[gnu::tls_model("initial-exec")]] thread_local run_home* home = nullptr;

// Owns the thread's home, so that it goes when the thread does; a use after
// that, from another thread-local's destructor, makes a new one.
struct home_owner {
  std::unique_ptr<run_home> made;
  ~home_owner() { home = nullptr; }
};
thread_local home_owner owner;

[[gnu::noinline, gnu::cold]] run_home& make_home() {
  owner.made = std::make_unique<run_home>();
  home = owner.made.get();
  return *home;
}
}  // namespace

run_home& this_thread_home() {
  run_home* h = home;
  return h != nullptr ? *h : make_home();
}
#else
thread_local constinit run_state this_thread_run;
thread_local constinit run_space_areas this_thread_space{};
#endif

void begin_run(const run_streams& streams) {
  scan_close();
  run() = run_state{};
  run().pool.slots = run_space().pool_slots;
  run().out_base = run_space().out_bytes;
  run().out = streams.out;
  run().err = streams.err;
  run().in = streams.in;
}

}  // namespace tickplan
