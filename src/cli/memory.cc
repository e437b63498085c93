#include "cli/memory.h"

#include <gmp.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "cli/temp_files.h"
#include "taskset/fail.h"

namespace tickplan {

// Why the run ends at the failed allocation itself, instead of throwing
// std::bad_alloc up to main: a throw cannot get there from everywhere.
// GMP documents that its allocation functions must not return on failure
// and that a throw through it has undefined results; a destructor or any
// noexcept function that allocates (a JSON tree's, a joinable thread's
// vector) turns the throw into std::terminate, that is abort(); a helper
// thread would need its own catch; and std::getline turns it into end of
// file. Named files are only ever renamed into place when whole, so ending
// the process after removing the temporary files leaves every named file
// as it was or whole. The catch in run_guarded stays for the std::bad_alloc
// that no handler sees (an array length past any size).

namespace {

struct guarded_run {
  const char* program = nullptr;
  std::FILE* out = nullptr;
  std::FILE* err = nullptr;
};

// The run that is guarded, set before the handlers are and read by any
// thread that runs out; outside a guarded run, the process's rule.
guarded_run guarded;
guarded_run whole_process;
std::atomic<const guarded_run*> current{nullptr};
std::atomic<bool> ending{false};

// Writes the memory message of the run to its error stream, unbuffered
// stdio calls only, so that nothing more is allocated.
void say_out_of_memory(const guarded_run& run) {
  std::fputs(run.program, run.err);
  std::fputs(": Insufficient memory available\n", run.err);
  std::fflush(run.err);
}

// Ends the process for memory that ran out; the first thread to get here
// does it, any other waits for the end.
[[noreturn]] void end_for_memory() {
  if (ending.exchange(true)) {
    for (;;) ::pause();
  }
  remove_temp_files();
  const guarded_run* run = current.load();
  if (run != nullptr) {
    if (run->out != nullptr) std::fflush(run->out);
    say_out_of_memory(*run);
  }
  ::_exit(MEMORY_STATUS);
}

void* gmp_allocate(std::size_t size) {
  void* block = std::malloc(size);
  if (block == nullptr) end_for_memory();
  return block;
}

void* gmp_reallocate(void* block, std::size_t, std::size_t size) {
  void* moved = std::realloc(block, size);
  if (moved == nullptr) end_for_memory();
  return moved;
}

void gmp_free(void* block, std::size_t) {
  std::free(block);
}

// Sends every allocation that fails, and a std::terminate for one, to
// end_for_memory.
void arm_handlers() {
  // GMP's objects made before keep working: these functions are malloc,
  // realloc and free, as GMP's own are.
  mp_set_memory_functions(gmp_allocate, gmp_reallocate, gmp_free);
  set_out_of_memory_handler(end_for_memory);
  route_memory_terminate();
}

}  // namespace

void arm_memory_rule_for_process(const char* program) {
  whole_process = {program, nullptr, stderr};
  current.store(&whole_process);
  arm_handlers();
  std::set_new_handler(end_for_memory);
}

memory_guard::memory_guard(const char* program, std::FILE* out, std::FILE* err)
    : old_run_(current.load()) {
  guarded = {program, out, err};
  current.store(&guarded);
  arm_handlers();
  old_handler_ = std::set_new_handler(end_for_memory);
}

memory_guard::~memory_guard() {
  std::set_new_handler(old_handler_);
  // Back to the process's rule, when it has one.
  current.store(static_cast<const guarded_run*>(old_run_));
  if (old_run_ == nullptr) {
    set_out_of_memory_handler(nullptr);
    mp_set_memory_functions(nullptr, nullptr, nullptr);
  }
}

int memory_guard::refused() const {
  if (const guarded_run* run = current.load()) say_out_of_memory(*run);
  return MEMORY_STATUS;
}

}  // namespace tickplan
