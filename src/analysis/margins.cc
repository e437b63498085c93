#include "analysis/margins.h"

#include <string>

namespace tickplan {

namespace {

// A task's execution time and period, in the wide type of the sums.
struct load {
  int64_t exec;
  int64_t period;
};

// The tasks in the given order.
std::vector<load> in_order(const task_set& set,
                           const std::vector<std::size_t>& order) {
  std::vector<load> tasks;
  for (std::size_t i : order)
    tasks.push_back({set.tasks[i].exec_time, set.tasks[i].period});
  return tasks;
}

// True when the task at `k` meets its first deadline behind the tasks
// before it: the recurrence reaches its fixed point within the period.
// Every step that is not the last grows the value, and the search ends as
// soon as it passes the period, so it takes at most a period's steps.
bool meets_deadline(const std::vector<load>& tasks, std::size_t k) {
  int64_t r = 0;
  for (std::size_t j = 0; j <= k; ++j) r += tasks[j].exec;
  while (r <= tasks[k].period) {
    int64_t next = tasks[k].exec;
    for (std::size_t j = 0; j < k; ++j)
      next += (r + tasks[j].period - 1) / tasks[j].period * tasks[j].exec;
    if (next == r) return true;
    r = next;
  }
  return false;
}

// True when every task from position `from` on meets its first deadline.
bool meet_from(const std::vector<load>& tasks, std::size_t from) {
  for (std::size_t k = from; k < tasks.size(); ++k) {
    if (!meets_deadline(tasks, k)) return false;
  }
  return true;
}

// The margin of a task whose largest execution time is `largest`.
task_margin margin_of(int largest, int exec) {
  return {largest, largest - exec};
}

// The floor of factor x C for every task.
std::vector<int64_t> scaled(const task_set& set, const fraction& factor) {
  std::vector<int64_t> times;
  for (const task_entry& t : set.tasks)
    times.push_back(factor.floor_times(t.exec_time));
  return times;
}

}  // namespace

bool rm_schedulable(const task_set& set,
                    const std::vector<std::size_t>& order) {
  return meet_from(in_order(set, order), 0);
}

std::vector<task_margin> rm_margins(const task_set& set,
                                    const std::vector<std::size_t>& order) {
  std::vector<task_margin> margins(set.tasks.size());
  std::vector<load> tasks = in_order(set, order);
  if (!meet_from(tasks, 0)) return margins;
  // Growing a task delays only the task itself and those after it, and
  // delays them more the more it grows: the largest time that passes is
  // found by halving, each step one exact test.
  for (std::size_t k = 0; k < tasks.size(); ++k) {
    int64_t own = tasks[k].exec;
    int64_t fits = own;
    int64_t fails = tasks[k].period + 1;
    while (fails - fits > 1) {
      int64_t middle = fits + (fails - fits) / 2;
      tasks[k].exec = middle;
      (meet_from(tasks, k) ? fits : fails) = middle;
    }
    tasks[k].exec = own;
    margins[order[k]] =
        margin_of(static_cast<int>(fits), static_cast<int>(own));
  }
  return margins;
}

std::vector<task_margin> utilisation_margins(const task_set& set,
                                             const std::string& members) {
  std::vector<task_margin> margins(set.tasks.size());
  fraction used;
  for (char letter : members) {
    const task_entry& t = set.tasks[static_cast<std::size_t>(letter - 'a')];
    used += fraction(t.exec_time, t.period);
  }
  if (used > fraction(1)) return margins;
  fraction spare = fraction(1) - used;
  for (char letter : members) {
    std::size_t i = static_cast<std::size_t>(letter - 'a');
    const task_entry& t = set.tasks[i];
    margins[i] =
        margin_of(t.exec_time + static_cast<int>(spare.floor_times(t.period)),
                  t.exec_time);
  }
  return margins;
}

scaling_factor rm_scaling_factor(const task_set& set,
                                 const std::vector<std::size_t>& order) {
  std::vector<load> tasks = in_order(set, order);
  // The factor is the least over the tasks of the most, over the task's
  // scheduling points t, of t / W(t), where W(t) is the demand of the task
  // and those before it released in [0, t). Kept as a pair of integers
  // while it is searched; W(t) stays below 2^35 and t below 2^15.
  int64_t least_num = 1;
  int64_t least_den = 0;  // no task yet: infinity
  for (std::size_t k = 0; k < tasks.size(); ++k) {
    int64_t best_num = 0;
    int64_t best_den = 1;
    for (std::size_t j = 0; j <= k; ++j) {
      for (int64_t t = tasks[j].period; t <= tasks[k].period;
           t += tasks[j].period) {
        int64_t demand = 0;
        for (std::size_t i = 0; i <= k; ++i)
          demand += (t + tasks[i].period - 1) / tasks[i].period * tasks[i].exec;
        if (t * best_den > best_num * demand) {
          best_num = t;
          best_den = demand;
        }
      }
    }
    if (least_den == 0 || best_num * least_den < least_num * best_den) {
      least_num = best_num;
      least_den = best_den;
    }
  }
  scaling_factor s;
  if (least_den > 0) s.factor = fraction(least_num, least_den);
  s.exec_times = scaled(set, s.factor);
  return s;
}

scaling_factor edf_scaling_factor(const task_set& set,
                                  const fraction& utilisation) {
  scaling_factor s;
  s.factor = fraction(1 / utilisation.value());
  s.exec_times = scaled(set, s.factor);
  return s;
}

}  // namespace tickplan
