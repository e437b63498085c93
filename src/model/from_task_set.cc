/*
 * Copies a task set into a model, entry by entry, with the one period serving as the deadline too
 * and the one execution time as both wcet and bcet.
 */
#include "model/from_task_set.h"

namespace tickplan {

model model_from_task_set(const task_set& set) {
  model m;
  m.name = set.name;
  m.horizon = set.max_time;
  m.horizon_given = true;
  m.on_miss = miss_rule::abort;
  m.on_doomed = doomed_rule::core;
  m.ties = tie_rule::core;
  for (const task_entry& entry : set.tasks) {
    model_task t;
    t.name = entry.name;
    t.period = entry.period;
    t.deadline = entry.period;
    t.wcet = entry.exec_time;
    t.bcet = entry.exec_time;
    t.critical = entry.critical;
    m.tasks.push_back(std::move(t));
  }
  return m;
}

}  // namespace tickplan
