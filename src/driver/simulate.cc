#include "driver/simulate.h"

#include <array>

#include "driver/run.h"
#include "policies/policy_table.h"
#include "skiplist/skiplist.h"
#include "taskset/fail.h"
#include "taskset/loader.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

constexpr int NO_JOB = -1;

// What the collecting hooks keep while the run goes on.
struct collector {
  run_result* result;
  const sim_options* options;
  /// The job of each task's current instance, by slot.
  std::array<int, MAX_TASKS + 1> active{};
  /// The job that held the processor in the tick before, if any.
  int last_holder = NO_JOB;
};

collector& context() {
  return *static_cast<collector*>(run().event_context);
}

int slot_of(const task& t) {
  return static_cast<int>(&t - run().task_table.data());
}

void note(event_kind kind, const task& t) {
  collector& c = context();
  if (!c.options->all_events &&
      (kind == event_kind::release || kind == event_kind::completion))
    return;
  c.result->events.push_back(
      {run().clock, kind, t.sys_id, t.instance, t.deadline});
}

job* active_job(const task& t) {
  collector& c = context();
  int index = c.active[static_cast<std::size_t>(slot_of(t))];
  return index == NO_JOB ? nullptr
                         : &c.result->jobs[static_cast<std::size_t>(index)];
}

void on_release(const task& t) {
  collector& c = context();
  note(event_kind::release, t);
  if (!c.options->jobs) return;
  auto slot = static_cast<std::size_t>(slot_of(t));
  c.active[slot] = static_cast<int>(c.result->jobs.size());
  c.result->jobs.push_back({t.sys_id, t.instance, run().clock, t.deadline});
}

void on_completion(const task& t) {
  note(event_kind::completion, t);
  if (job* j = context().options->jobs ? active_job(t) : nullptr) {
    j->finish = run().clock;
    j->outcome = job_outcome::met;
  }
}

// Ends the run with this tick when the options stop it at this fault.
void maybe_stop(const task& t) {
  collector& c = context();
  // The critical set is the first group of a policy that has one.
  bool critical = run().policy->has_critical_set && t.group == 1;
  c.result->critical_faults += critical;
  sim_stop stop = c.options->stop;
  if (stop == sim_stop::first_fault ||
      (stop == sim_stop::critical_fault && critical)) {
    run().max_time = run().clock;
    c.result->stopped_at = run().clock;
  }
}

void on_failure(const task& t) {
  ++context().result->failures;
  maybe_stop(t);
  note(event_kind::failure, t);
  if (job* j = context().options->jobs ? active_job(t) : nullptr)
    j->outcome = job_outcome::missed;
}

void on_lost(const task& t) {
  ++context().result->lost;
  maybe_stop(t);
  note(event_kind::lost, t);
  if (job* j = context().options->jobs ? active_job(t) : nullptr)
    j->lost_at = run().clock;
}

// Counts the ticks a job runs, its first tick, and every time it gives up
// the processor before it has finished.
void on_holder(const task& t) {
  collector& c = context();
  if (!c.options->jobs) return;
  int now_holding = &t == run().idle_task
                        ? NO_JOB
                        : c.active[static_cast<std::size_t>(slot_of(t))];
  if (c.last_holder != NO_JOB && c.last_holder != now_holding) {
    job& before = c.result->jobs[static_cast<std::size_t>(c.last_holder)];
    if (before.outcome == job_outcome::pending && before.finish < 0)
      ++before.preemptions;
  }
  c.last_holder = now_holding;
  if (now_holding == NO_JOB) return;
  job& j = c.result->jobs[static_cast<std::size_t>(now_holding)];
  if (j.start < 0) j.start = run().clock;
  ++j.executed;
}

constexpr event_hooks collecting_hooks = {on_release, on_completion, on_failure,
                                          on_lost, on_holder};
constexpr event_hooks event_hooks_only = {on_release, on_completion, on_failure,
                                          on_lost, nullptr};
constexpr event_hooks fault_hooks = {nullptr, nullptr, on_failure, on_lost,
                                     nullptr};

// The fewest hooks that collect what the options ask for: without jobs no
// hook hears of every tick, and without all events none of releases and
// completions.
const event_hooks& hooks_for(const sim_options& options) {
  if (options.jobs) return collecting_hooks;
  return options.all_events ? event_hooks_only : fault_hooks;
}

// The letters of a list's tasks, in list order, those with the given
// criticality only when `only_high` is set.
std::string letters_of(const skiplist* list, bool only_high) {
  std::string letters;
  if (list == nullptr) return letters;
  for (skipnode* x = first_node(list); x != NIL; x = x->forward[0]) {
    if (!only_high || x->item->criticality == 1) letters += x->item->sys_id;
  }
  return letters;
}

// Completes what the hooks could not see: the tick the clock never
// settles (a job whose last tick is `max_time` has run to its end), the
// timeline, the verdict and the two groups of a policy with a critical set.
void finish_result(run_result& result, const sim_options& options) {
  const task* current = run().current;
  if (options.jobs && current != run().idle_task && current->remaining == 1) {
    if (job* j = active_job(*current)) {
      j->finish = static_cast<int16_t>(run().max_time + 1);
      j->outcome = job_outcome::met;
    }
  }
  if (options.timeline)
    result.timeline.assign(run_space().timeline.data(),
                           static_cast<std::size_t>(run().max_time) + 1);
  result.ctx_switches = run().ctx_switches;
  result.verdict = run().verdict;
  if (run().policy->has_critical_set) {
    result.critical_set = letters_of(run().high_list, false);
    result.rejected = letters_of(run().low_list, true);
  }
}

}  // namespace

run_result simulate(const task_set& set, char policy_letter,
                    const sim_options& options) {
  begin_run({nullptr, options.err, nullptr});
  run_result result;
  collector c{&result, &options, {}};
  c.active.fill(NO_JOB);
  try {
    run().policy = find_policy(policy_letter);
    if (run().policy == nullptr)
      fail("No valid algorithm selected: '%c'\n", policy_letter);
    result.policy = run().policy->letter;
    run().keep_timeline = options.timeline;
    install_task_set(set);
    check_loaded_set();
    run_loaded_set(hooks_for(options), &c);
    finish_result(result, options);
  } catch (const std::bad_alloc&) {
    fail_out_of_memory();
  }
  return result;
}

}  // namespace tickplan
