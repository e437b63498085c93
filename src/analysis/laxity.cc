/*
 * Decides LLF and MUF by simulating the set and reading the run's events. analyze_laxity runs to
 * the hyperperiod when the 16-bit ticks allow it and otherwise to the file's own limit, where it
 * needs other proofs for a verdict. first_of then picks out the earliest failures for the reports.
 */
#include "analysis/laxity.h"

#include <algorithm>
#include <array>

#include "driver/simulate.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

// The lines of the first tick that has events of `kind`, each job marked
// critical or, when not, with the critical tasks that ran in its window.
std::optional<run_failure> first_of(const run_result& run, event_kind kind,
                                    const task_set& set,
                                    const std::string& critical_set) {
  std::optional<run_failure> first;
  for (const run_event& e : run.events) {
    if (e.kind != kind) continue;
    // Stops at the first later tick, so this relies on the events of one tick standing together,
    // earliest tick first.
    if (first && first->tick != e.tick) break;
    if (!first) first = run_failure{e.tick, {}};
    failing_job job{e.task, e.instance, e.deadline, false, {}};
    job.critical = critical_set.find(e.task) != std::string::npos;
    if (!critical_set.empty() && !job.critical) {
      int period = set.tasks[static_cast<std::size_t>(e.task - 'a')].period;
      // The window is one period ending at the deadline: deadline 12 and period 5 cover ticks 7 to
      // 11. It is cut at the timeline's end, since a run can stop before the deadline.
      std::size_t from =
          static_cast<std::size_t>(std::max(0, e.deadline - period));
      std::size_t to = std::min<std::size_t>(
          static_cast<std::size_t>(e.deadline), run.timeline.size());
      std::array<int, 26> ticks{};
      for (std::size_t k = from; k < to; ++k) {
        char holder = run.timeline[k];
        if (critical_set.find(holder) != std::string::npos)
          ++ticks[static_cast<std::size_t>(holder - 'a')];
      }
      for (std::size_t k = 0; k < ticks.size(); ++k) {
        if (ticks[k] > 0)
          job.held_by.emplace_back(static_cast<char>('a' + k), ticks[k]);
      }
    }
    first->jobs.push_back(std::move(job));
  }
  return first;
}

// True when every task of the set is in the critical set.
bool all_critical(const task_set& set, const std::string& critical_set) {
  // Comparing sizes is enough as long as critical_set names each task at most once.
  return critical_set.size() == set.tasks.size();
}

}  // namespace

bool hyperperiod_runs(const task_set& set, std::optional<int64_t> hyperperiod) {
  if (!hyperperiod) return false;
  int64_t longest = 0;
  for (const task_spec& t : set.tasks)
    longest = std::max<int64_t>(longest, t.period);
  return *hyperperiod + longest <= 32767;
}

laxity_analysis analyze_laxity(const task_set& set, char policy, bool fits,
                               std::optional<int64_t> hyperperiod,
                               const std::string& critical_set) {
  laxity_analysis a;
  bool whole = hyperperiod_runs(set, hyperperiod);
  task_set run_set = set;
  // Only the copy's limit changes; the narrowing relies on hyperperiod_runs having accepted the
  // value.
  if (whole) run_set.max_time = static_cast<int16_t>(*hyperperiod);
  // The runs start afresh: their messages go where this thread's go now.
  const sim_options options{true, false, false, run().err};
  run_result run = simulate(run_set, policy, options);
  a.run_to = run_set.max_time;
  a.first_failure = first_of(run, event_kind::failure, set, critical_set);
  a.first_lost = first_of(run, event_kind::lost, set, critical_set);
  bool failed = run.failures > 0 || run.lost > 0;

  if (whole) {
    a.schedulable = !failed;
    a.how = decided_by::hyperperiod;
  } else if (policy == 'l') {
    // LLF is optimal on one processor, so the utilisation settles it even when the short run shows
    // nothing.
    a.schedulable = fits;
    a.how = decided_by::utilisation;
  } else if (fits && all_critical(set, critical_set)) {
    a.schedulable = true;
    a.how = decided_by::critical_set;
  } else if (failed) {
    // One failure disproves schedulability, but a short run without failures proves nothing. If
    // the load also fits, no branch applies and the verdict stays open.
    a.schedulable = false;
    a.how = decided_by::failure_up_to_max_time;
  } else if (!fits) {
    a.schedulable = false;
    a.how = decided_by::utilisation;
  }
  return a;
}

const char* decided_by_text(decided_by how) {
  switch (how) {
    case decided_by::hyperperiod:
      return "hyperperiod";
    case decided_by::utilisation:
      return "utilisation";
    case decided_by::critical_set:
      return "critical set";
    case decided_by::failure_up_to_max_time:
      return "failure up to MAXTIME";
    case decided_by::none:
      break;
  }
  return "";
}

}  // namespace tickplan
