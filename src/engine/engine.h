// The event-driven engine that runs a model: it passes from one instant at
// which something can change to the next (a release, a completion, a
// deadline, a laxity crossing), so a run costs in jobs and preemptions,
// not in ticks.
#ifndef TICKPLAN_ENGINE_ENGINE_H_
#define TICKPLAN_ENGINE_ENGINE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"

namespace tickplan {

/// The policies the engine runs.
enum class engine_policy : uint8_t { rm, dm, fp, edf, llf, muf };

/// The policy of a name (rm, dm, fp, edf, llf, muf), or none.
std::optional<engine_policy> policy_of_name(std::string_view name);
/// The policy that runs as the core's policy of that letter (r, e, l,
/// m), or none for any other letter.
std::optional<engine_policy> policy_of_letter(char letter);
/// The name of the policy.
const char* name_of(engine_policy policy);
/// Whether the policy runs non-preemptively too (fp, rm, dm, edf).
bool allows_non_preemptive(engine_policy policy);

/// How a job ended, or that it had not when the run stopped.
enum class job_end : uint8_t {
  met,      ///< finished by its deadline
  late,     ///< missed its deadline and finished after it
  aborted,  ///< dropped at its deadline (on_miss abort or skip)
  skipped,  ///< never released: skipped after a miss (on_miss skip)
  dropped,  ///< dropped as doomed while it waited (on_doomed)
  missed,   ///< past its deadline, unfinished, when the run stopped
  pending,  ///< before its deadline, unfinished, when the run stopped
};

/// The word of a job's end: "met", "late", "aborted", ...
const char* word_of(job_end end);

/// One job. Ticks that do not apply are -1.
struct engine_job {
  int32_t task;      ///< index in file order
  int64_t instance;  ///< 1 for the task's first arrival
  int64_t arrival;
  int64_t release;   ///< the actual release, after jitter
  int64_t deadline;  ///< absolute: arrival + relative deadline
  int64_t demand;    ///< the execution time it needs
  int64_t start = -1;
  int64_t finish = -1;  ///< last tick run + 1, when it ran to the end
  int64_t executed = 0;
  int64_t preemptions = 0;
  int64_t missed_at = -1;   ///< the deadline tick at which it was unfinished
  int64_t dropped_at = -1;  ///< the tick it was dropped as doomed (the last)
  job_end end = job_end::pending;

  /// finish - arrival, or -1.
  int64_t response() const { return finish < 0 ? -1 : finish - arrival; }
  /// finish - deadline (negative when early), for a finished job.
  int64_t lateness() const { return finish - deadline; }
};

/// What an event reports.
enum class engine_event_kind : uint8_t { release, completion, miss, doomed };

/// One event, in the order the run made it: at a tick, completions, then
/// misses in file order, then releases in file order, then doomed jobs.
struct engine_event {
  int64_t tick;
  engine_event_kind kind;
  int32_t task;
  int64_t instance;
  int64_t deadline;
};

/// A run of ticks held by one job, or idle (task -1).
struct engine_slice {
  int64_t start;
  int64_t end;  ///< excluded
  int32_t task;
  int64_t job;  ///< index into the jobs, or -1 when none were kept
};

/// The figures of one task over the run.
struct task_figures {
  int64_t jobs = 0;  ///< arrivals up to the horizon
  int64_t finished = 0;
  int64_t misses = 0;   ///< deadlines passed with work left
  int64_t dropped = 0;  ///< dropped as doomed
  int64_t skipped = 0;
  int64_t worst_response = -1;
  int64_t best_response = -1;
  long double response_sum = 0;        ///< over finished jobs
  int64_t worst_lateness = INT64_MIN;  ///< over finished jobs
  int64_t preemptions = 0;
};

/// What to keep. The figures and the first miss are always kept.
struct engine_options {
  engine_policy policy = engine_policy::edf;
  /// Runs non-preemptively even where the model says otherwise.
  bool non_preemptive = false;
  bool jobs = true;
  bool events = true;
  bool slices = true;
};

/// Everything a run did.
struct engine_result {
  std::vector<engine_job> jobs;      ///< in order of arrival, then file order
  std::vector<engine_event> events;  ///< release, completion, miss, doomed
  std::vector<engine_slice> slices;  ///< the holder of every tick, 0 to horizon
  std::vector<task_figures> figures;  ///< per task, in file order
  int64_t ctx_switches = 0;
  int64_t misses = 0;
  int64_t doomed = 0;
  /// The first deadline missed: its tick and task, or -1.
  int64_t first_miss_tick = -1;
  int32_t first_miss_task = -1;
  int64_t first_miss_instance = -1;
  /// Under muf: the tasks of the critical set, in file order.
  std::vector<int32_t> critical_set;
};

/// Runs the model over ticks 0 to its horizon. REQUIRES: a model the
/// reader accepts (or built to its rules); for fp, a priority for every
/// task; non-preemptive runs only for fp, rm, dm and edf.
engine_result run_model(const model& m, const engine_options& options);

}  // namespace tickplan

#endif  // TICKPLAN_ENGINE_ENGINE_H_
