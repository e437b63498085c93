// The new engine against tickplan's core: a task-set file's set, converted
// to a model, must give under rm, edf, llf and muf exactly the jobs, events,
// holder of every tick and count of context switches that simulate()
// gives. Shared by the property test and the fuzz target.
#ifndef TICKPLAN_TESTS_SUPPORT_ENGINE_COMPARE_H_
#define TICKPLAN_TESTS_SUPPORT_ENGINE_COMPARE_H_

#include <string>

#include "driver/simulate.h"
#include "engine/engine.h"
#include "model/from_task_set.h"

namespace tickplan {

/// The engine's policy of a core letter.
inline engine_policy engine_policy_of_letter(char letter) {
  return policy_of_letter(letter).value_or(engine_policy::edf);
}

/// The holder of every tick, 'Z' for idle, as the core's timeline.
inline std::string engine_timeline(const engine_result& r) {
  std::string text;
  for (const engine_slice& s : r.slices) {
    text.append(
        static_cast<std::size_t>(s.end - s.start),
        s.task < 0 ? 'Z' : task_letter(static_cast<std::size_t>(s.task)));
  }
  return text;
}

inline const char* core_kind(event_kind k) {
  switch (k) {
    case event_kind::release:
      return "release";
    case event_kind::completion:
      return "completion";
    case event_kind::failure:
      return "failure";
    case event_kind::lost:
      return "lost";
  }
  return "?";
}

inline const char* engine_kind(engine_event_kind k) {
  switch (k) {
    case engine_event_kind::release:
      return "release";
    case engine_event_kind::completion:
      return "completion";
    case engine_event_kind::miss:
      return "failure";
    case engine_event_kind::doomed:
      return "lost";
  }
  return "?";
}

/// The core's outcome of an engine job.
inline job_outcome core_outcome(const engine_job& j) {
  if (j.missed_at >= 0) return job_outcome::missed;
  if (j.end == job_end::met) return job_outcome::met;
  return job_outcome::pending;
}

/// The first difference between the two runs of the set under the policy
/// letter, in words, or "" when they agree in everything.
inline std::string engine_difference(const task_set& set, char letter) {
  run_result core = simulate(set, letter);
  engine_options options;
  options.policy = engine_policy_of_letter(letter);
  engine_result mine = run_model(model_from_task_set(set), options);
  if (core.ctx_switches != mine.ctx_switches)
    return "context switches " + std::to_string(core.ctx_switches) + " vs " +
           std::to_string(mine.ctx_switches);
  std::string timeline = engine_timeline(mine);
  if (core.timeline != timeline)
    return "timeline\n" + core.timeline + "\n" + timeline;
  for (std::size_t i = 0; i < std::max(core.events.size(), mine.events.size());
       ++i) {
    if (i >= core.events.size() || i >= mine.events.size())
      return "event count " + std::to_string(core.events.size()) + " vs " +
             std::to_string(mine.events.size()) + " at event " +
             std::to_string(i);
    const run_event& a = core.events[i];
    const engine_event& b = mine.events[i];
    std::string ea = std::to_string(a.tick) + " " + core_kind(a.kind) + " " +
                     a.task + " " + std::to_string(a.instance) + " " +
                     std::to_string(a.deadline);
    std::string eb = std::to_string(b.tick) + " " + engine_kind(b.kind) + " " +
                     task_letter(static_cast<std::size_t>(b.task)) + " " +
                     std::to_string(b.instance) + " " +
                     std::to_string(b.deadline);
    if (ea != eb) return "event " + std::to_string(i) + ": " + ea + " vs " + eb;
  }
  if (core.jobs.size() != mine.jobs.size())
    return "job count " + std::to_string(core.jobs.size()) + " vs " +
           std::to_string(mine.jobs.size());
  for (std::size_t i = 0; i < core.jobs.size(); ++i) {
    const job& a = core.jobs[i];
    const engine_job& b = mine.jobs[i];
    auto text = [](char task, int64_t instance, int64_t release,
                   int64_t deadline, int64_t start, int64_t finish,
                   int64_t executed, int64_t preemptions, int outcome,
                   int64_t lost) {
      return std::string(1, task) + " #" + std::to_string(instance) +
             " release " + std::to_string(release) + " deadline " +
             std::to_string(deadline) + " start " + std::to_string(start) +
             " finish " + std::to_string(finish) + " executed " +
             std::to_string(executed) + " preemptions " +
             std::to_string(preemptions) + " outcome " +
             std::to_string(outcome) + " lost " + std::to_string(lost);
    };
    std::string ja =
        text(a.task, a.instance, a.release, a.deadline, a.start, a.finish,
             a.executed, a.preemptions, static_cast<int>(a.outcome), a.lost_at);
    std::string jb = text(
        task_letter(static_cast<std::size_t>(b.task)), b.instance, b.release,
        b.deadline, b.start, b.missed_at >= 0 ? -1 : b.finish, b.executed,
        b.preemptions, static_cast<int>(core_outcome(b)), b.dropped_at);
    if (ja != jb) return "job " + std::to_string(i) + ": " + ja + " vs " + jb;
  }
  return "";
}

}  // namespace tickplan

#endif  // TICKPLAN_TESTS_SUPPORT_ENGINE_COMPARE_H_
