// Refused allocations for the out-of-memory tests: this binary replaces the
// global allocation functions, and a plan says which of them fail.
#ifndef TICKPLAN_TESTS_OOM_REFUSAL_H_
#define TICKPLAN_TESTS_OOM_REFUSAL_H_

#include <atomic>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TICKPLAN_OOM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TICKPLAN_OOM_SANITIZED 1
#endif
#endif
#ifndef TICKPLAN_OOM_SANITIZED
#define TICKPLAN_OOM_SANITIZED 0
#endif

namespace tickplan::testing {

/// Which allocations are refused while a run is armed; read by every
/// thread that allocates.
struct refusal_plan {
  std::atomic<bool> armed{false};
  std::atomic<long> seen{0};  ///< allocations asked for while armed
  long refuse_at = 0;         ///< 0: none is refused
  bool from_then_on = false;
  const char* label = "";
};

/// The one plan of the process.
extern refusal_plan plan;

/// Arms the plan: counting starts from 0, and allocation `refuse_at` (or
/// every one from it on) fails.
void arm(long refuse_at, bool from_then_on);

/// Stops counting and refusing; the allocations counted.
long disarm();

/// Whether `err` is the full run's after the sweep's word that a thread
/// could not be started (its memory refused) and the run went on with the
/// others, as it does.
bool fewer_threads(const std::string& err, const std::string& full_err);

}  // namespace tickplan::testing

#endif  // TICKPLAN_TESTS_OOM_REFUSAL_H_
