#include "analysis/laxity.h"

#include <algorithm>
#include <array>

#include "driver/simulate.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

// The lines of the first tick that has events of `kind`, each job marked
// critical; a job outside a critical set is marked as needing the ticks of
// the critical tasks in its window (`held_by` is filled later from a
// timeline).
std::optional<run_failure> first_of(const run_result& run, event_kind kind,
                                    const std::string& critical_set) {
  std::optional<run_failure> first;
  for (const run_event& e : run.events) {
    if (e.kind != kind) continue;
    if (first && first->tick != e.tick) break;
    if (!first) first = run_failure{e.tick, {}};
    failing_job job{e.task, e.instance, e.deadline, false, {}};
    job.critical = critical_set.find(e.task) != std::string::npos;
    first->jobs.push_back(std::move(job));
  }
  return first;
}

// Whether a job of the lines is outside a non-empty critical set, so that
// its window's critical ticks are asked for.
bool needs_window(const std::optional<run_failure>& lines,
                  const std::string& critical_set) {
  if (!lines || critical_set.empty()) return false;
  for (const failing_job& job : lines->jobs) {
    if (!job.critical) return true;
  }
  return false;
}

// The last tick of a timeline that the windows of the lines' jobs outside
// the critical set read: each reads up to its deadline, within the run.
int last_window_tick(const std::optional<run_failure>& lines,
                     const std::string& critical_set, int run_to) {
  int last = -1;
  if (!needs_window(lines, critical_set)) return last;
  for (const failing_job& job : lines->jobs) {
    if (!job.critical)
      last = std::max(last, std::min<int>(job.deadline, run_to));
  }
  return last;
}

// Fills in, for each job outside the critical set, the critical tasks that
// held the processor from its release to its deadline, from the timeline
// of ticks 0 to at least its deadline within the run (or to the run's end).
void fill_windows(std::optional<run_failure>& lines,
                  const std::string& timeline, std::size_t run_ticks,
                  const task_set& set, const std::string& critical_set) {
  if (!needs_window(lines, critical_set)) return;
  for (failing_job& job : lines->jobs) {
    if (job.critical) continue;
    int period = set.tasks[static_cast<std::size_t>(job.task - 'a')].period;
    std::size_t from =
        static_cast<std::size_t>(std::max(0, job.deadline - period));
    std::size_t to = std::min<std::size_t>(
        static_cast<std::size_t>(job.deadline), run_ticks);
    std::array<int, 26> ticks{};
    for (std::size_t k = from; k < to; ++k) {
      char holder = timeline[k];
      if (critical_set.find(holder) != std::string::npos)
        ++ticks[static_cast<std::size_t>(holder - 'a')];
    }
    for (std::size_t k = 0; k < ticks.size(); ++k) {
      if (ticks[k] > 0)
        job.held_by.emplace_back(static_cast<char>('a' + k), ticks[k]);
    }
  }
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
  for (const task_entry& t : set.tasks)
    longest = std::max<int64_t>(longest, t.period);
  return *hyperperiod + longest <= 32767;
}

laxity_analysis analyze_laxity(const task_set& set, char policy, bool fits,
                               std::optional<int64_t> hyperperiod,
                               const std::string& critical_set) {
  laxity_analysis a;
  bool whole = hyperperiod_runs(set, hyperperiod);
  task_set run_set = set;
  if (whole) run_set.max_time = static_cast<int16_t>(*hyperperiod);
  // The runs start afresh: their messages go where this thread's go now.
  // The verdict and the first lines come from the counts alone, as the
  // sweep takes them; only the windows of jobs outside MUF's critical set
  // need a timeline, which a second run keeps up to the last tick they
  // read. A run's ticks do not depend on where it ends, so its timeline is
  // that of the whole run.
  const sim_options counts_only{
      .timeline = false, .jobs = false, .all_events = false, .err = run().err};
  run_result counts = simulate(run_set, policy, counts_only);
  a.run_to = run_set.max_time;
  a.first_failure = first_of(counts, event_kind::failure, critical_set);
  a.first_lost = first_of(counts, event_kind::lost, critical_set);
  int last = std::max(last_window_tick(a.first_failure, critical_set, a.run_to),
                      last_window_tick(a.first_lost, critical_set, a.run_to));
  if (last >= 0) {
    task_set window_set = run_set;
    window_set.max_time = static_cast<int16_t>(last);
    const sim_options with_timeline{
        .timeline = true, .jobs = false, .all_events = false, .err = run().err};
    std::string timeline = simulate(window_set, policy, with_timeline).timeline;
    std::size_t run_ticks = static_cast<std::size_t>(a.run_to) + 1;
    fill_windows(a.first_failure, timeline, run_ticks, set, critical_set);
    fill_windows(a.first_lost, timeline, run_ticks, set, critical_set);
  }
  bool failed = counts.failures > 0 || counts.lost > 0;

  if (whole) {
    a.schedulable = !failed;
    a.how = decided_by::hyperperiod;
  } else if (policy == 'l') {
    a.schedulable = fits;
    a.how = decided_by::utilisation;
  } else if (fits && all_critical(set, critical_set)) {
    a.schedulable = true;
    a.how = decided_by::critical_set;
  } else if (failed) {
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
