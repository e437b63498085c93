#include "modelanalysis/fp_analysis.h"

#include <algorithm>
#include <cassert>
#include <numeric>

#include "modelanalysis/utilisation.h"

namespace tickplan {

namespace {

// Each task's key under the policy: the lower, the higher its priority.
std::vector<int64_t> policy_keys(const std::vector<rt_task>& tasks,
                                 fp_policy policy) {
  std::vector<int64_t> keys;
  for (const rt_task& t : tasks) {
    if (policy == fp_policy::rm) keys.push_back(t.period);
    if (policy == fp_policy::dm) keys.push_back(t.deadline);
    if (policy == fp_policy::fp) keys.push_back(t.priority);
  }
  return keys;
}

// Indices ordered by key, equal keys in file order.
std::vector<std::size_t> by_key(const std::vector<int64_t>& keys) {
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(
      order.begin(), order.end(),
      [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

// The tasks that may delay task i (keys below its own, and of the same
// key those before it in the file, or any that can be out of step with it
// when ties `interfere`), and those it may block.
struct neighbours {
  std::vector<std::size_t> higher;
  std::vector<std::size_t> lower;
};

// True when tasks i and j, of the same key, may have jobs waiting at once
// that were not released together: a job of one can then hold the
// processor when the other's arrives, whichever the file puts first. Jobs
// of the same period and offset without jitter arrive together, and one
// that runs past the next arrival (D > T) can keep the processor.
bool out_of_step(const std::vector<rt_task>& tasks, std::size_t i,
                 std::size_t j) {
  const rt_task& a = tasks[i];
  const rt_task& b = tasks[j];
  return a.period != b.period || a.offset != b.offset || a.jitter > 0 ||
         b.jitter > 0 || a.deadline > a.period || b.deadline > b.period;
}

neighbours around(const std::vector<rt_task>& tasks,
                  const std::vector<int64_t>& keys, std::size_t i,
                  equal_keys ties) {
  neighbours n;
  for (std::size_t j = 0; j < keys.size(); ++j) {
    if (j == i) continue;
    bool above =
        keys[j] < keys[i] ||
        (keys[j] == keys[i] && (j < i || (ties == equal_keys::interfere &&
                                          out_of_step(tasks, i, j))));
    (above ? n.higher : n.lower).push_back(j);
  }
  return n;
}

// The blocking a task takes: its own term, and not preemptive also the
// longest job below it less the one tick it has run.
int64_t blocking_term(const std::vector<rt_task>& tasks, std::size_t i,
                      const std::vector<std::size_t>& lower,
                      bool non_preemptive) {
  int64_t b = tasks[i].blocking;
  if (!non_preemptive) return b;
  for (std::size_t k : lower) b = std::max(b, tasks[k].wcet - 1);
  return b;
}

// The verdict from every task's answer: a sure miss fails the set, every
// task meeting passes it, anything else leaves it open.
void settle(fp_set_analysis& a) {
  bool all_meet = true;
  bool any_miss = false;
  for (const task_response& r : a.responses) {
    all_meet = all_meet && r.meets;
    any_miss = any_miss || r.misses;
  }
  if (any_miss) {
    a.schedulable = false;
  } else if (all_meet) {
    a.schedulable = true;
  }
  a.decided_by = a.schedulable ? "response times" : "";
}

// Every task's response under the keys.
void respond(const std::vector<rt_task>& tasks,
             const std::vector<int64_t>& keys, fp_options options,
             fp_set_analysis& a) {
  fp_request request{options.non_preemptive, options.verdict_only};
  a.responses.assign(tasks.size(), task_response{});
  a.blocking.assign(tasks.size(), 0);
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    neighbours n = around(tasks, keys, i, options.ties);
    a.blocking[i] = blocking_term(tasks, i, n.lower, options.non_preemptive);
    a.responses[i] =
        fp_response_time(tasks, i, n.higher, a.blocking[i], request);
    if (options.keep_higher) a.higher.push_back(std::move(n.higher));
    if (options.verdict_only && a.responses[i].misses) break;
  }
}

// Audsley's assignment: from the lowest level up, the first task (longest
// deadline first, then the later in the file) that meets its deadline with
// every task not yet placed above it takes the level. The test is
// compatible: a task's answer depends on which tasks are above it, not on
// their order, so the assignment finds an order whenever one exists.
void assign_optimally(const std::vector<rt_task>& tasks, fp_options options,
                      fp_set_analysis& a) {
  std::vector<std::size_t> open(tasks.size());
  std::iota(open.begin(), open.end(), std::size_t{0});
  std::stable_sort(open.begin(), open.end(), [&](std::size_t x, std::size_t y) {
    if (tasks[x].deadline != tasks[y].deadline)
      return tasks[x].deadline > tasks[y].deadline;
    return x > y;
  });
  std::vector<std::size_t> placed;  // lowest first
  fp_request request{options.non_preemptive, true};
  while (!open.empty()) {
    bool found = false;
    for (std::size_t k = 0; k < open.size() && !found; ++k) {
      std::size_t c = open[k];
      std::vector<std::size_t> higher;
      for (std::size_t j : open)
        if (j != c) higher.push_back(j);
      int64_t b = blocking_term(tasks, c, placed, options.non_preemptive);
      ++a.opa_tests;
      if (fp_response_time(tasks, c, higher, b, request).meets) {
        placed.push_back(c);
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
        found = true;
      }
    }
    if (!found) {
      a.unplaced = open;
      std::sort(a.unplaced.begin(), a.unplaced.end());
      return;
    }
  }
  a.order.assign(placed.rbegin(), placed.rend());
}

}  // namespace

fp_set_analysis analyze_fp(const std::vector<rt_task>& tasks, fp_policy policy,
                           fp_options options) {
  fp_set_analysis a;
  bool overloaded = compare_to_one(tasks) > 0;
  if (overloaded && options.verdict_only) {
    a.schedulable = false;
    a.decided_by = "utilisation";
    return a;
  }
  std::vector<int64_t> keys;
  if (policy == fp_policy::opa) {
    if (!overloaded) assign_optimally(tasks, options, a);
    if (a.order.empty()) {
      a.schedulable = false;
      a.decided_by = overloaded ? "utilisation" : "response times";
      return a;
    }
    keys.assign(tasks.size(), 0);
    for (std::size_t p = 0; p < a.order.size(); ++p)
      keys[a.order[p]] = static_cast<int64_t>(p);
    options.ties = equal_keys::file_order;
  } else {
    keys = policy_keys(tasks, policy);
    a.order = by_key(keys);
  }
  assert(policy != fp_policy::fp ||
         std::all_of(tasks.begin(), tasks.end(),
                     [](const rt_task& t) { return t.priority >= 1; }));
  respond(tasks, keys, options, a);
  settle(a);
  if (overloaded) {
    a.schedulable = false;
    a.decided_by = "utilisation";
  }
  return a;
}

const char* fp_policy_name(fp_policy policy) {
  switch (policy) {
    case fp_policy::rm:
      return "rm";
    case fp_policy::dm:
      return "dm";
    case fp_policy::fp:
      return "fp";
    case fp_policy::opa:
      return "opa";
  }
  return "";
}

}  // namespace tickplan
