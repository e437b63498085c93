// How a companion program ends when memory runs out: one message, one
// status, no abort, and no temporary file left behind.
#ifndef TICKPLAN_CLI_MEMORY_H_
#define TICKPLAN_CLI_MEMORY_H_

#include <cstdio>
#include <new>

namespace tickplan {

/// The exit status of a run that ran out of memory.
inline constexpr int MEMORY_STATUS = 1;

/// Arms the memory rule for one run of `program` while it lives: an
/// allocation that fails anywhere (operator new in any thread, GMP, the
/// task-set reader) flushes `out`, removes the temporary files, writes
/// "PROGRAM: Insufficient memory available" to `err` and ends the process
/// with MEMORY_STATUS.
class memory_guard {
 public:
  memory_guard(const char* program, std::FILE* out, std::FILE* err);
  memory_guard(const memory_guard&) = delete;
  memory_guard& operator=(const memory_guard&) = delete;
  ~memory_guard();

  /// Writes the message for an allocation refused by a std::bad_alloc
  /// that no allocator's handler saw; MEMORY_STATUS.
  int refused() const;

 private:
  std::new_handler old_handler_;
  const void* old_run_;  ///< the process's rule, or null
};

/// Arms the memory rule for the whole process of `program`, from before
/// its first object is built (called from a constructor that runs before
/// every other, since CLI11's header builds its validators in every unit
/// that includes it): an allocation refused before main's memory_guard, or
/// after it, writes "PROGRAM: Insufficient memory available" to standard
/// error and ends the process with MEMORY_STATUS, as does an exception
/// that cannot be allocated.
void arm_memory_rule_for_process(const char* program);

/// Runs `body` (returning an exit status) under a memory_guard.
template <typename Body>
int run_guarded(const char* program, std::FILE* out, std::FILE* err,
                Body&& body) {
  memory_guard guard(program, out, err);
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return guard.refused();
  }
}

}  // namespace tickplan

#endif  // TICKPLAN_CLI_MEMORY_H_
