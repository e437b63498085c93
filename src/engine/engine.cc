#include "engine/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <deque>
#include <queue>
#include <set>
#include <tuple>
#include <utility>

#include "engine/draws.h"

namespace tickplan {

namespace {

constexpr int32_t IDLE = -1;
constexpr int64_t NEVER = INT64_MAX;
/// The idle task's laxity stands above every task's.
constexpr int64_t IDLE_LAXITY = int64_t{1} << 62;
/// The laxity policies age a waiting job in the tick of its release too;
/// one added at the release makes up for it (tickplan's AGED_AT_RELEASE).
constexpr int64_t LAXITY_BONUS = 1;

enum class state : uint8_t { done, blocked, ready, running };

/// A task's run state. The names follow tickplan's core, whose rules the
/// laxity policies keep exactly: `laxity` is a running task's laxity as it
/// was chosen, `base` a waiting task's laxity plus the clock.
struct runner {
  int32_t index = 0;
  int group = 0;        ///< 1 or 2 under llf and muf (muf's critical set 1)
  int32_t rank = 0;     ///< place in the group's order
  int64_t tie_key = 0;  ///< the fixed key compared on a tie (rm, dm, fp)
  int64_t order = 0;    ///< place in the fixed-priority order
  state st = state::done;
  int64_t remaining = 0;
  int64_t deadline = 0;  ///< the active job's absolute deadline
  int64_t laxity = 0;
  int64_t base = 0;
  int64_t active = -1;            ///< the job it runs, or -1
  bool in_ring = false;           ///< filed among the group's waiting tasks
  int64_t ring_job = -1;          ///< the job the ring entry stands for
  int64_t ring_instance = 0;      ///< its instance, to tell a reused place
  std::deque<int64_t> queue;      ///< arrived jobs not ended, oldest first
  std::deque<int64_t> unchecked;  ///< arrived jobs whose deadline is to come
  int64_t next_arrival = NEVER;
  int64_t next_instance = 1;
  int64_t skip_from = NEVER;  ///< the first arrival at or after it is skipped
  draw_stream draws;

  runner(uint64_t seed, int32_t i)
      : index(i), draws(seed, static_cast<uint64_t>(i)) {}
};

/// (time or key, task index), ordered by both.
using keyed = std::pair<int64_t, int32_t>;

/// A binary heap of keyed entries, least first, that can also replace its
/// least entry in one pass down: each task has one entry in the heaps of
/// arrivals and deadlines, replaced as its next one comes.
class min_heap {
 public:
  bool empty() const { return entries_.empty(); }
  const keyed& top() const { return entries_.front(); }
  void push(keyed entry) {
    entries_.push_back(entry);
    std::size_t i = entries_.size() - 1;
    while (i > 0) {
      std::size_t parent = (i - 1) / 2;
      if (!(entry < entries_[parent])) break;
      entries_[i] = entries_[parent];
      i = parent;
    }
    entries_[i] = entry;
  }
  void pop() {
    keyed last = entries_.back();
    entries_.pop_back();
    if (!entries_.empty()) replace_top(last);
  }
  // REQUIRES: not empty.
  void replace_top(keyed entry) {
    const std::size_t n = entries_.size();
    std::size_t i = 0;
    for (;;) {
      std::size_t child = 2 * i + 1;
      if (child >= n) break;
      if (child + 1 < n && entries_[child + 1] < entries_[child]) ++child;
      if (!(entries_[child] < entry)) break;
      entries_[i] = entries_[child];
      i = child;
    }
    entries_[i] = entry;
  }

 private:
  std::vector<keyed> entries_;
};

bool by_laxity(engine_policy p) {
  return p == engine_policy::llf || p == engine_policy::muf;
}

// Returns the critical set as tickplan's MUF takes it: the HIGH tasks in
// rate-monotonic order (period, then file order) while their summed
// single-precision load stays at most 1.
std::vector<bool> critical_set(const model& m) {
  std::vector<int32_t> order(m.tasks.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = static_cast<int32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return m.tasks[a].period < m.tasks[b].period;
  });
  std::vector<bool> in(m.tasks.size(), false);
  float high = 0.0f;
  bool accepting = true;
  for (int32_t i : order) {
    const model_task& t = m.tasks[i];
    if (!t.critical) continue;
    auto u = static_cast<double>(static_cast<float>(
        static_cast<double>(t.wcet) / static_cast<double>(t.period)));
    high = static_cast<float>(static_cast<double>(high) + u);
    if (high <= 1.0f && accepting) {
      in[i] = true;
    } else {
      accepting = false;
    }
  }
  return in;
}

class engine {
 public:
  engine(const model& m, const engine_options& options)
      : m_(m), opt_(options), policy_(options.policy) {
    laxity_ = by_laxity(policy_);
    preemptive_ = m.preemptive && !options.non_preemptive;
    core_ties_ = m.ties == tie_rule::core;
    drop_doomed_ = m.on_doomed == doomed_rule::drop ||
                   (m.on_doomed == doomed_rule::core && laxity_);
    set_up_tasks();
  }

  engine_result run() {
    int64_t t = 0;
    const int64_t horizon = m_.horizon;
    while (t <= horizon) {
      step(t);
      int64_t next = next_stop(t);
      assert(next > t);
      t = next;
    }
    settle(horizon + 1, false);
    close_slice(horizon + 1);
    finish_jobs();
    return std::move(result_);
  }

 private:
  // ---- set-up

  void set_up_tasks() {
    const std::size_t n = m_.tasks.size();
    tasks_.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
      tasks_.emplace_back(m_.seed, static_cast<int32_t>(i));
    result_.figures.assign(n, task_figures{});
    rings_.resize(3);
    // The fixed order: rm by period, dm by deadline, fp by priority; equal
    // keys in file order.
    std::vector<int32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int32_t>(i);
    auto key_of = [&](int32_t i) -> int64_t {
      const model_task& t = m_.tasks[i];
      switch (policy_) {
        case engine_policy::dm:
          return t.deadline;
        case engine_policy::fp:
          return t.priority;
        default:
          return t.period;
      }
    };
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      return key_of(a) < key_of(b);
    });
    for (std::size_t k = 0; k < n; ++k) {
      runner& r = tasks_[order[k]];
      r.order = static_cast<int64_t>(k);
      r.tie_key = key_of(order[k]);
    }
    if (policy_ == engine_policy::llf) {
      for (runner& r : tasks_) {
        r.group = 1;
        r.rank = r.index;
      }
    } else if (policy_ == engine_policy::muf) {
      std::vector<bool> critical = critical_set(m_);
      // Each group in rate-monotonic order, or in file order when ties go
      // by the file.
      std::vector<int32_t> rm(n);
      for (std::size_t i = 0; i < n; ++i) rm[i] = static_cast<int32_t>(i);
      if (core_ties_) {
        std::stable_sort(rm.begin(), rm.end(), [&](int32_t a, int32_t b) {
          return m_.tasks[a].period < m_.tasks[b].period;
        });
      }
      int32_t ranks[3] = {0, 0, 0};
      for (int32_t i : rm) {
        runner& r = tasks_[i];
        r.group = critical[i] ? 1 : 2;
        r.rank = ranks[r.group]++;
        if (critical[i]) result_.critical_set.push_back(i);
      }
      std::sort(result_.critical_set.begin(), result_.critical_set.end());
    } else if (drop_doomed_) {
      // Under the other policies the ring only finds doomed jobs.
      for (runner& r : tasks_) {
        r.group = 1;
        r.rank = r.index;
      }
    }
    for (runner& r : tasks_) {
      r.next_arrival = m_.tasks[r.index].offset;
      if (r.next_arrival > m_.horizon) r.next_arrival = NEVER;
      if (r.next_arrival != NEVER) arrivals_.push({r.next_arrival, r.index});
    }
  }

  // ---- the waiting rings: tasks by (base, rank), per group

  void ring_insert(runner& r) {
    assert(!r.in_ring && r.group != 0);
    rings_[r.group].insert({r.base, r.rank, r.index});
    r.in_ring = true;
  }
  void ring_remove(runner& r) {
    if (!r.in_ring) return;
    rings_[r.group].erase({r.base, r.rank, r.index});
    r.in_ring = false;
  }

  // Sets the task's state, keeping its ring up to date as tickplan's core
  // does: a task that waits on, as a running task released anew does, is
  // filed again under its new base. Under the policies that do not choose
  // by laxity the ring holds only the waiting tasks that are not current.
  void set_state(runner& r, state s) {
    state was = r.st;
    r.st = s;
    if (r.group == 0) return;
    if (laxity_) {
      if (was == state::ready) ring_remove(r);
      if (s == state::ready) {
        ring_insert(r);
        r.ring_job = r.active;
        if (r.active >= 0) r.ring_instance = job(r.active).instance;
      }
      return;
    }
    ring_remove(r);
    if (s == state::ready && r.index != current_) {
      r.base = r.deadline - r.remaining;
      ring_insert(r);
      r.ring_job = r.active;
      r.ring_instance = job(r.active).instance;
    }
  }

  // ---- jobs

  engine_job& job(int64_t id) { return jobs_[static_cast<std::size_t>(id)]; }

  int64_t new_job(const engine_job& j) {
    if (!free_.empty()) {
      int64_t id = free_.back();
      free_.pop_back();
      job(id) = j;
      return id;
    }
    jobs_.push_back(j);
    return static_cast<int64_t>(jobs_.size()) - 1;
  }

  bool ended(const engine_job& j) const {
    return j.finish >= 0 || j.end == job_end::aborted ||
           j.end == job_end::dropped || j.end == job_end::skipped;
  }

  // Adds a job that has ended and whose deadline has passed (or that
  // finished by it) to its task's figures, and frees its place when the
  // jobs are not kept.
  void finalize(int64_t id) {
    engine_job& j = job(id);
    task_figures& f = result_.figures[static_cast<std::size_t>(j.task)];
    if (j.finish >= 0) {
      ++f.finished;
      int64_t response = j.response();
      f.worst_response = std::max(f.worst_response, response);
      f.best_response =
          f.best_response < 0 ? response : std::min(f.best_response, response);
      f.response_sum += static_cast<long double>(response);
      f.worst_lateness = std::max(f.worst_lateness, j.lateness());
    }
    f.preemptions += j.preemptions;
    // Freed once the step is over: the holder of the tick before may be
    // this job, and is read after.
    if (!opt_.jobs) ending_.push_back(id);
  }

  // ---- the events of a tick

  // Makes the task's oldest released job its active one, as tickplan's
  // core releases an instance: full laxity, aged once in this tick.
  void start_instance(runner& r, int64_t id, int64_t now) {
    engine_job& j = job(id);
    r.active = id;
    r.remaining = j.demand - j.executed;
    r.deadline = j.deadline;
    if (laxity_) {
      r.laxity = (r.deadline - now) - r.remaining + LAXITY_BONUS;
      r.base = r.laxity - 1 + now;
    } else {
      ready_.push({policy_ == engine_policy::edf ? r.deadline : r.order,
                   r.index, j.instance});
    }
    set_state(r, state::ready);
  }

  // Gives the task its next job if the oldest arrived one is released.
  void activate_next(runner& r, int64_t now) {
    if (r.active >= 0 || r.queue.empty()) return;
    int64_t id = r.queue.front();
    if (job(id).release <= now) start_instance(r, id, now);
  }

  void note(engine_event_kind kind, int64_t tick, const engine_job& j) {
    if (!opt_.events) return;
    result_.events.push_back({tick, kind, j.task, j.instance, j.deadline});
  }

  // Takes the job off its task's queue; the task has no active job when it
  // was that one.
  void unqueue(runner& r, int64_t id) {
    auto at = std::find(r.queue.begin(), r.queue.end(), id);
    if (at != r.queue.end()) r.queue.erase(at);
    if (r.active == id) {
      r.active = -1;
      if (r.st == state::ready) ring_remove(r);
      if (!laxity_ || r.st != state::ready) r.st = state::done;
    }
  }

  // Charges the ticks since the last settling to the current task; a job
  // with nothing left is complete and the processor falls idle without a
  // switch. At `horizon + 1` nothing is reported, only the job's end.
  void settle(int64_t now, bool report) {
    int64_t ticks = now - settled_;
    settled_ = now;
    if (current_ == IDLE || ticks == 0) return;
    runner& r = tasks_[current_];
    engine_job& j = job(r.active);
    assert(ticks <= r.remaining);
    r.remaining -= ticks;
    j.executed += ticks;
    if (r.remaining != 0) return;
    j.finish = now;
    j.end = j.missed_at >= 0 ? job_end::late : job_end::met;
    if (report) note(engine_event_kind::completion, now, j);
    if (r.st == state::ready) ring_remove(r);
    r.st = state::done;
    r.active = -1;
    r.queue.pop_front();
    holds_ = -1;
    current_ = IDLE;
    if (report) activate_next(r, now);
  }

  // The deadlines of this tick: each job with work left is a miss, and
  // on_miss says what follows.
  void serve_deadlines(int64_t now) {
    while (!deadlines_.empty() && deadlines_.top().first == now) {
      runner& r = tasks_[deadlines_.top().second];
      int64_t id = r.unchecked.front();
      r.unchecked.pop_front();
      if (r.unchecked.empty()) {
        deadlines_.pop();
      } else {
        deadlines_.replace_top({job(r.unchecked.front()).deadline, r.index});
      }
      engine_job& j = job(id);
      if (j.finish >= 0) {
        finalize(id);
        continue;
      }
      j.missed_at = now;
      ++result_.misses;
      ++result_.figures[static_cast<std::size_t>(r.index)].misses;
      if (result_.first_miss_tick < 0) {
        result_.first_miss_tick = now;
        result_.first_miss_task = r.index;
        result_.first_miss_instance = j.instance;
      }
      note(engine_event_kind::miss, now, j);
      if (j.end == job_end::dropped) {
        finalize(id);
        continue;
      }
      if (m_.on_miss == miss_rule::run_on) continue;
      j.end = job_end::aborted;
      unqueue(r, id);
      holds_ = -1;
      if (m_.on_miss == miss_rule::skip) r.skip_from = now;
      finalize(id);
    }
  }

  // Makes the task's next job arrive now and draws what the model leaves
  // open; returns it, or -1 for a skipped one.
  int64_t arrive(runner& r, int64_t now) {
    const model_task& t = m_.tasks[r.index];
    engine_job j{};
    j.task = r.index;
    j.instance = r.next_instance++;
    j.arrival = now;
    j.deadline = now + t.deadline;
    j.release = now;
    if (t.jitter > 0) {
      j.release += t.release == release_kind::worst
                       ? t.jitter
                       : r.draws.between(0, t.jitter);
    }
    switch (t.execution) {
      case execution_kind::wcet:
        j.demand = t.wcet;
        break;
      case execution_kind::bcet:
        j.demand = t.bcet;
        break;
      case execution_kind::uniform:
        j.demand = r.draws.between(t.bcet, t.wcet);
        break;
    }
    int64_t gap = t.period;
    if (t.arrival == arrival_kind::sporadic) {
      long double most = std::floor(static_cast<long double>(t.period) *
                                    static_cast<long double>(t.slack));
      int64_t extra = most >= static_cast<long double>(MODEL_TIME_LIMIT)
                          ? MODEL_TIME_LIMIT
                          : static_cast<int64_t>(most);
      gap += r.draws.between(0, extra);
    }
    // The caller files the next arrival.
    r.next_arrival = gap > m_.horizon - now ? NEVER : now + gap;
    ++result_.figures[static_cast<std::size_t>(r.index)].jobs;
    int64_t id = new_job(j);
    if (r.skip_from <= now) {
      r.skip_from = NEVER;
      job(id).end = job_end::skipped;
      ++result_.figures[static_cast<std::size_t>(r.index)].skipped;
      finalize(id);
      return -1;
    }
    r.queue.push_back(id);
    r.unchecked.push_back(id);
    if (r.unchecked.size() == 1) deadlines_.push({job(id).deadline, r.index});
    return id;
  }

  // The arrivals and releases of this tick, each task's in file order.
  void serve_releases(int64_t now) {
    released_.clear();
    while (!arrivals_.empty() && arrivals_.top().first == now) {
      runner& r = tasks_[arrivals_.top().second];
      int64_t id = arrive(r, now);
      if (r.next_arrival == NEVER) {
        arrivals_.pop();
      } else {
        arrivals_.replace_top({r.next_arrival, r.index});
      }
      if (id < 0) continue;
      if (job(id).release == now) {
        released_.push_back({r.index, id});
      } else {
        releases_.push({job(id).release, id, r.index, job(id).instance});
      }
    }
    while (!releases_.empty() && std::get<0>(releases_.top()) == now) {
      auto [at, id, task, instance] = releases_.top();
      releases_.pop();
      // A job aborted before its release may have left its place to another.
      if (job(id).task == task && job(id).instance == instance &&
          job(id).end != job_end::aborted)
        released_.push_back({job(id).task, id});
    }
    std::sort(released_.begin(), released_.end());
    for (auto [index, id] : released_) {
      runner& r = tasks_[index];
      note(engine_event_kind::release, now, job(id));
      holds_ = -1;
      activate_next(r, now);
    }
  }

  // ---- the choice

  // The chosen task, or the current one when its key equals the chosen
  // one's (ties "core"); idle when idle was chosen.
  int32_t keep_on_tie(int32_t chosen) const {
    if (chosen == IDLE) return IDLE;
    if (current_ == IDLE || !core_ties_) return chosen;
    if (key_of(tasks_[current_]) == key_of(tasks_[chosen])) return current_;
    return chosen;
  }

  int64_t key_of(const runner& r) const {
    if (laxity_) return r.laxity;
    if (policy_ == engine_policy::edf) return r.deadline;
    return r.tie_key;
  }

  // Drops the waiting jobs of the group whose laxity fell below zero,
  // reported in the group's order, and blocks their tasks; a task in the
  // ring without a job (one left blocked while it held the processor) is
  // reported again, as tickplan's core does.
  void lose_late(int g, int64_t now) {
    auto& ring = rings_[static_cast<std::size_t>(g)];
    lost_.clear();
    while (!ring.empty() && std::get<0>(*ring.begin()) < now) {
      auto [base, rank, index] = *ring.begin();
      ring.erase(ring.begin());
      tasks_[index].in_ring = false;
      lost_.push_back({rank, index});
    }
    std::sort(lost_.begin(), lost_.end());
    for (auto [rank, index] : lost_) {
      runner& r = tasks_[index];
      r.laxity = r.base - now;
      int64_t id = r.ring_job;
      // A job reported before whose place was freed is not reported again.
      if (id < 0 || job(id).task != index ||
          job(id).instance != r.ring_instance) {
        r.st = state::done;
        continue;
      }
      engine_job& j = job(id);
      j.dropped_at = now;
      ++result_.doomed;
      note(engine_event_kind::doomed, now, j);
      if (j.end != job_end::dropped) {
        j.end = job_end::dropped;
        ++result_.figures[static_cast<std::size_t>(index)].dropped;
        if (r.active == id) {
          auto at = std::find(r.queue.begin(), r.queue.end(), id);
          if (at != r.queue.end()) r.queue.erase(at);
          r.active = -1;
        }
      }
      r.st = state::blocked;
      holds_ = -1;
      if (index != current_) {
        r.st = state::done;
        activate_next(r, now);
      }
    }
  }

  // Returns the least waiting base of the group (NEVER for none), after
  // dropping the late ones.
  int64_t settle_in(int g, int64_t now) {
    auto& ring = rings_[static_cast<std::size_t>(g)];
    if (!ring.empty() && std::get<0>(*ring.begin()) < now) lose_late(g, now);
    least_[g] = ring.empty() ? NEVER : std::get<0>(*ring.begin());
    return least_[g];
  }

  // The least-laxity choice in the group, compared with its running task
  // as tickplan's core compares them.
  int32_t least_laxity_in(int g, int64_t now) {
    settle_in(g, now);
    auto& ring = rings_[static_cast<std::size_t>(g)];
    int32_t best = IDLE;
    int64_t best_laxity = IDLE_LAXITY;
    if (!ring.empty()) {
      runner& w = tasks_[std::get<2>(*ring.begin())];
      w.laxity = w.base - now;
      if (w.laxity < best_laxity) {
        best = w.index;
        best_laxity = w.laxity;
      }
    }
    if (current_ != IDLE) {
      const runner& c = tasks_[current_];
      if (c.group == g && c.st == state::running) {
        if (c.laxity < best_laxity ||
            (c.laxity == best_laxity && best != IDLE &&
             c.rank < tasks_[best].rank)) {
          best = c.index;
        }
      }
    }
    return best;
  }

  // The last tick up to which no waiting task of the group falls below the
  // laxity threshold, nor below zero.
  int64_t group_holds_until(int g, int64_t threshold) const {
    int64_t least = least_[g];
    if (least == NEVER) return NEVER;
    return least - std::max<int64_t>(threshold, 0);
  }

  // Whether the current task is idle or running; a waiting current task's
  // laxity is made its aged one.
  bool current_can_hold(int64_t now) {
    if (current_ == IDLE) return true;
    runner& c = tasks_[current_];
    if (c.st == state::ready) c.laxity = c.base - now;
    return c.st == state::running;
  }

  int32_t laxity_select(int64_t now) {
    int32_t best;
    if (policy_ == engine_policy::llf) {
      best = least_laxity_in(1, now);
    } else {
      best = least_laxity_in(1, now);
      if (best != IDLE) {
        settle_in(2, now);
      } else {
        best = least_laxity_in(2, now);
      }
    }
    bool can_hold = current_can_hold(now);
    int32_t chosen = keep_on_tie(best);
    int64_t holds = now;
    if (chosen == current_ && can_hold) {
      int64_t own = current_ == IDLE ? IDLE_LAXITY : tasks_[current_].laxity;
      if (policy_ == engine_policy::llf) {
        holds = group_holds_until(1, own);
      } else if (current_ != IDLE && tasks_[current_].group == 1) {
        holds = std::min(group_holds_until(1, own), group_holds_until(2, 0));
      } else {
        holds = std::min(group_holds_until(1, IDLE_LAXITY),
                         group_holds_until(2, own));
      }
    }
    holds_ = holds;
    return chosen;
  }

  // The choice by fixed keys: the ready task of the least key, the first in
  // file order among equal ones; under the non-preemptive rule the job that
  // has started keeps the processor.
  int32_t fixed_select(int64_t now) {
    if (drop_doomed_) settle_in(1, now);
    holds_ = drop_doomed_ ? least_[1] : NEVER;
    if (!preemptive_ && current_ != IDLE && tasks_[current_].active >= 0 &&
        tasks_[current_].active == holder_job_ &&
        job(holder_job_).executed > 0) {
      return current_;
    }
    int32_t best = IDLE;
    while (!ready_.empty()) {
      auto [key, index, instance] = ready_.top();
      const runner& r = tasks_[index];
      if (r.active >= 0 && r.st != state::blocked &&
          job(r.active).instance == instance) {
        best = index;
        break;
      }
      ready_.pop();
    }
    return keep_on_tie(best);
  }

  // Gives the processor to the choice, counting a switch when that is
  // another task than the current one.
  void dispatch(int64_t now) {
    if (now <= holds_) return;
    int32_t chosen = laxity_ ? laxity_select(now) : fixed_select(now);
    if (chosen == current_) return;
    ++result_.ctx_switches;
    int32_t left = current_;
    current_ = chosen;
    if (left != IDLE) {
      runner& l = tasks_[left];
      if (laxity_) {
        if (l.st != state::ready) l.base = l.laxity + now;
        if (l.active < 0) {
          // Blocked while it held the processor: filed among the waiting
          // tasks without a job, to be reported again.
          int64_t lost_job = l.ring_job;
          l.st = state::blocked;
          set_state(l, state::ready);
          l.ring_job = lost_job;
        } else {
          set_state(l, state::ready);
        }
      } else {
        set_state(l, state::ready);
      }
    }
    if (chosen != IDLE) set_state(tasks_[chosen], state::running);
  }

  // ---- the holder of each tick

  void close_slice(int64_t now) {
    if (!opt_.slices || slice_start_ < 0 || now <= slice_start_) return;
    result_.slices.push_back(
        {slice_start_, now, slice_task_, opt_.jobs ? slice_job_ : -1});
  }

  // Notes the holder chosen for this tick: a new slice when it changed,
  // and a preemption of a job that lost the processor unfinished.
  void note_holder(int64_t now) {
    int64_t holding = current_ == IDLE ? -1 : tasks_[current_].active;
    if (holding == holder_job_ && slice_start_ >= 0) return;
    if (holder_job_ >= 0) {
      engine_job& before = job(holder_job_);
      bool queued = false;
      const runner& r = tasks_[before.task];
      queued = std::find(r.queue.begin(), r.queue.end(), holder_job_) !=
               r.queue.end();
      if (before.finish < 0 && (before.missed_at < 0 || queued))
        ++before.preemptions;
    }
    close_slice(now);
    slice_start_ = now;
    slice_task_ = current_;
    slice_job_ = holding;
    holder_job_ = holding;
    if (holding >= 0 && job(holding).start < 0) job(holding).start = now;
  }

  void step(int64_t now) {
    settle(now, true);
    serve_deadlines(now);
    serve_releases(now);
    // A current task whose job ended at its deadline and came back with no
    // new one leaves the processor idle without a switch.
    if (current_ != IDLE && tasks_[current_].active < 0 &&
        tasks_[current_].st != state::blocked) {
      current_ = IDLE;
      holds_ = -1;
    }
    dispatch(now);
    note_holder(now);
    free_.insert(free_.end(), ending_.begin(), ending_.end());
    ending_.clear();
  }

  // The next tick at which something can change.
  int64_t next_stop(int64_t now) const {
    int64_t next = m_.horizon + 1;
    if (!arrivals_.empty()) next = std::min(next, arrivals_.top().first);
    if (!releases_.empty()) next = std::min(next, std::get<0>(releases_.top()));
    if (!deadlines_.empty()) next = std::min(next, deadlines_.top().first);
    if (holds_ < NEVER) next = std::min(next, std::max(holds_, now) + 1);
    if (current_ != IDLE)
      next = std::min(next, now + tasks_[current_].remaining);
    return std::max(next, now + 1);
  }

  // Ends the jobs still open when the run stops: missed or pending.
  void finish_jobs() {
    for (runner& r : tasks_) {
      for (int64_t id : r.unchecked) {
        engine_job& j = job(id);
        if (!ended(j))
          j.end = j.missed_at >= 0 ? job_end::missed : job_end::pending;
        finalize(id);
      }
      r.unchecked.clear();
      for (int64_t id : r.queue) {
        engine_job& j = job(id);
        if (j.end == job_end::pending && j.missed_at >= 0)
          j.end = job_end::missed;
      }
    }
    // Late jobs past their deadline were finalized at it; those that
    // finished since or are still open are counted now.
    if (opt_.jobs) result_.jobs = std::move(jobs_);
  }

  const model& m_;
  engine_options opt_;
  engine_policy policy_;
  bool laxity_ = false;
  bool preemptive_ = true;
  bool core_ties_ = true;
  bool drop_doomed_ = false;
  std::vector<runner> tasks_;
  std::vector<engine_job> jobs_;
  std::vector<int64_t> free_;
  std::vector<int64_t> ending_;
  std::vector<std::set<std::tuple<int64_t, int32_t, int32_t>>> rings_;
  int64_t least_[3] = {NEVER, NEVER, NEVER};
  min_heap arrivals_;
  /// Under rm, dm, fp and edf: the ready jobs by (key, file order, instance),
  /// the key the order of the priorities or the absolute deadline; the
  /// entries of jobs that have ended are passed over when met.
  std::priority_queue<std::tuple<int64_t, int32_t, int64_t>,
                      std::vector<std::tuple<int64_t, int32_t, int64_t>>,
                      std::greater<>>
      ready_;
  min_heap deadlines_;
  /// Releases to come after jitter: (tick, job, its task and instance).
  std::priority_queue<
      std::tuple<int64_t, int64_t, int32_t, int64_t>,
      std::vector<std::tuple<int64_t, int64_t, int32_t, int64_t>>,
      std::greater<>>
      releases_;
  std::vector<std::pair<int32_t, int64_t>> released_;
  std::vector<std::pair<int32_t, int32_t>> lost_;
  int32_t current_ = IDLE;
  int64_t holds_ = -1;
  int64_t settled_ = 0;
  int64_t holder_job_ = -1;
  int64_t slice_start_ = -1;
  int32_t slice_task_ = IDLE;
  int64_t slice_job_ = -1;
  engine_result result_;
};

}  // namespace

std::optional<engine_policy> policy_of_name(std::string_view name) {
  static constexpr std::pair<const char*, engine_policy> NAMES[] = {
      {"rm", engine_policy::rm},   {"dm", engine_policy::dm},
      {"fp", engine_policy::fp},   {"edf", engine_policy::edf},
      {"llf", engine_policy::llf}, {"muf", engine_policy::muf}};
  for (auto [word, policy] : NAMES) {
    if (name == word) return policy;
  }
  return std::nullopt;
}

std::optional<engine_policy> policy_of_letter(char letter) {
  static constexpr std::pair<char, engine_policy> LETTERS[] = {
      {'r', engine_policy::rm},
      {'e', engine_policy::edf},
      {'l', engine_policy::llf},
      {'m', engine_policy::muf}};
  for (auto [each, policy] : LETTERS) {
    if (letter == each) return policy;
  }
  return std::nullopt;
}

const char* name_of(engine_policy policy) {
  switch (policy) {
    case engine_policy::rm:
      return "rm";
    case engine_policy::dm:
      return "dm";
    case engine_policy::fp:
      return "fp";
    case engine_policy::edf:
      return "edf";
    case engine_policy::llf:
      return "llf";
    case engine_policy::muf:
      return "muf";
  }
  return "edf";
}

bool allows_non_preemptive(engine_policy policy) {
  return !by_laxity(policy);
}

const char* word_of(job_end end) {
  switch (end) {
    case job_end::met:
      return "met";
    case job_end::late:
      return "late";
    case job_end::aborted:
      return "aborted";
    case job_end::skipped:
      return "skipped";
    case job_end::dropped:
      return "dropped";
    case job_end::missed:
      return "missed";
    case job_end::pending:
      return "pending";
  }
  return "pending";
}

engine_result run_model(const model& m, const engine_options& options) {
  assert(options.policy != engine_policy::fp || has_priorities(m));
  assert(!options.non_preemptive || allows_non_preemptive(options.policy));
  engine e(m, options);
  return e.run();
}

}  // namespace tickplan
