/*
 * Copies model tasks one by one, in file order, into the analysis's records, and translates the
 * model's tie rule.
 */
#include "modelanalysis/from_model.h"

namespace tickplan {

std::vector<rt_task> analysis_tasks(const model& m) {
  std::vector<rt_task> tasks;
  for (const model_task& t : m.tasks) {
    rt_task r;
    r.name = t.name;
    r.wcet = t.wcet;
    r.period = t.period;
    r.deadline = t.deadline;
    r.jitter = t.jitter;
    r.blocking = t.blocking;
    r.offset = t.offset;
    r.priority = t.priority;
    r.critical = t.critical;
    tasks.push_back(r);
  }
  return tasks;
}

equal_keys ties_of(const model& m) {
  // Anything but file_order becomes interfere, under which tasks of equal key may delay each
  // other.
  return m.ties == tie_rule::file_order ? equal_keys::file_order
                                        : equal_keys::interfere;
}

}  // namespace tickplan
