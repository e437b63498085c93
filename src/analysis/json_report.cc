#include "analysis/json_report.h"

#include <nlohmann/json.hpp>

namespace tickplan {

namespace {

using nlohmann::ordered_json;

// The letters as a list of one-letter texts.
ordered_json letter_list(const std::string& letters) {
  ordered_json list = ordered_json::array();
  for (char c : letters) list.push_back(std::string(1, c));
  return list;
}

ordered_json task_list(const task_set& set, const set_analysis& a) {
  ordered_json tasks = ordered_json::array();
  for (std::size_t i = 0; i < set.tasks.size(); ++i) {
    const task_spec& t = set.tasks[i];
    ordered_json entry;
    entry["letter"] = std::string(1, task_letter(i));
    entry["name"] = t.name;
    entry["critical"] = t.critical;
    entry["period"] = t.period;
    entry["exec_time"] = t.exec_time;
    entry["utilisation"] = to_string(a.task_utilisations[i]);
    tasks.push_back(std::move(entry));
  }
  return tasks;
}

ordered_json rm_object(const task_set& set, const rm_analysis& rm) {
  ordered_json o;
  o["order"] = letter_list(rm.order);
  o["verdict"] = rm.verdict;
  o["liu_layland_bound"] = rm.liu_layland_bound;
  o["hyperbolic"] = rm.hyperbolic;
  o["harmonic"] = rm.harmonic;
  ordered_json times = ordered_json::object();
  for (std::size_t i = 0; i < set.tasks.size(); ++i) {
    std::string letter(1, task_letter(i));
    times[letter] = rm.response_times[i] ? ordered_json(*rm.response_times[i])
                                         : ordered_json(nullptr);
  }
  o["response_times"] = std::move(times);
  o["schedulable"] = rm.schedulable;
  o["first_failure"] = nullptr;
  if (rm.first_failure) {
    o["first_failure"] = {{"tick", rm.first_failure->tick},
                          {"tasks", letter_list(rm.first_failure->tasks)}};
  }
  return o;
}

ordered_json edf_object(const edf_analysis& edf) {
  ordered_json o;
  o["schedulable"] = edf.schedulable;
  o["first_failure"] = nullptr;
  if (edf.first_failure) o["first_failure"] = {{"tick", *edf.first_failure}};
  return o;
}

ordered_json muf_object(const muf_analysis& muf) {
  ordered_json o;
  o["critical_set"] = letter_list(muf.critical_set);
  o["rejected"] = letter_list(muf.rejected);
  o["critical_utilisation"] = to_string(muf.critical_utilisation);
  o["critical_fits"] = muf.critical_fits;
  return o;
}

}  // namespace

std::string json_report(const task_set& set, const set_analysis& a) {
  ordered_json o;
  o["set"] = set.name;
  o["max_time"] = set.max_time;
  o["utilisation"] = to_string(a.utilisation);
  o["hyperperiod"] =
      a.hyperperiod ? ordered_json(*a.hyperperiod) : ordered_json(nullptr);
  o["covers_hyperperiod"] = a.covers_hyperperiod;
  o["tasks"] = task_list(set, a);
  o["rm"] = rm_object(set, a.rm);
  o["edf"] = edf_object(a.edf);
  o["llf"] = {{"schedulable", a.llf_schedulable}};
  o["muf"] = muf_object(a.muf);
  return o.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace tickplan
