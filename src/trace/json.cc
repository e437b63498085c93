#include "trace/json.h"

#include <nlohmann/json.hpp>

#include "policies/policy_table.h"
#include "trace/columns.h"
#include "trace/text.h"

namespace tickplan {

namespace {

using nlohmann::ordered_json;

// A tick, or null for -1.
ordered_json tick_value(int tick) {
  return tick < 0 ? ordered_json(nullptr) : ordered_json(tick);
}

ordered_json task_object(const task_set& set, const run_result& result,
                         std::size_t index) {
  const task_spec& declared = set.tasks[index];
  char letter = task_letter(index);
  ordered_json t;
  t["letter"] = std::string(1, letter);
  t["name"] = clean_utf8(declared.name);
  t["critical"] = declared.critical;
  t["period"] = declared.period;
  t["exec_time"] = declared.exec_time;
  if (has_critical_set(result.policy))
    t["rejected_from_critical_set"] =
        result.rejected.find(letter) != std::string::npos;
  return t;
}

ordered_json job_object(const task_set& set, const job& j) {
  const task_spec& declared = set.tasks.at(static_cast<std::size_t>(j.task - 'a'));
  ordered_json o;
  o[JOB_COLUMNS[0]] = std::string(1, j.task);
  o[JOB_COLUMNS[1]] = clean_utf8(declared.name);
  o[JOB_COLUMNS[2]] = j.instance;
  o[JOB_COLUMNS[3]] = j.release;
  o[JOB_COLUMNS[4]] = j.deadline;
  o[JOB_COLUMNS[5]] = tick_value(j.start);
  o[JOB_COLUMNS[6]] = tick_value(j.finish);
  o[JOB_COLUMNS[7]] =
      j.finish < 0 ? ordered_json(nullptr) : ordered_json(j.finish - j.release);
  o[JOB_COLUMNS[8]] = j.executed;
  o[JOB_COLUMNS[9]] = j.preemptions;
  o[JOB_COLUMNS[10]] = outcome_name(j.outcome);
  o[JOB_COLUMNS[11]] = tick_value(j.lost_at);
  return o;
}

}  // namespace

std::string run_json(const task_set& set, const run_result& result) {
  ordered_json run;
  run["set"] = clean_utf8(set.name);
  run["policy"] = std::string(1, result.policy);
  run["max_time"] = set.max_time;
  run["context_switches"] = result.ctx_switches;
  run["tasks"] = ordered_json::array();
  for (std::size_t i = 0; i < set.tasks.size(); ++i)
    run["tasks"].push_back(task_object(set, result, i));
  run["timeline"] = result.timeline;
  run["jobs"] = ordered_json::array();
  for (const job& j : result.jobs) run["jobs"].push_back(job_object(set, j));
  run["events"] = ordered_json::array();
  for (const run_event& e : result.events) {
    if (e.kind != event_kind::failure && e.kind != event_kind::lost) continue;
    ordered_json o;
    o["tick"] = e.tick;
    o["kind"] = e.kind == event_kind::failure ? "failure" : "lost";
    o["task"] = std::string(1, e.task);
    o["instance"] = e.instance;
    if (e.kind == event_kind::lost) o["deadline"] = e.deadline;
    run["events"].push_back(std::move(o));
  }
  return run.dump(2) + "\n";
}

}  // namespace tickplan
