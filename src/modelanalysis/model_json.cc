/*
 * Turns a finished analysis into indented JSON text. The set-wide figures and the task list come
 * first, then one object per policy, whose fixed-priority, demand, run and margin parts are added
 * according to what that answer holds. The analysis refers to tasks by index into a.tasks; the
 * output puts names in their place, also as object keys, so the per-task objects rely on distinct
 * names. Keys keep the order in which they are inserted, so the order of the assignments is the
 * order of the output.
 */
#include "modelanalysis/model_json.h"

#include <nlohmann/json.hpp>

#include "cli/text.h"

namespace tickplan {

namespace {

using nlohmann::ordered_json;

// Null keeps unknown apart from a real value: an undecided `schedulable` prints null, not false.
template <class T>
ordered_json or_null(const std::optional<T>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json text_or_null(const std::string& text) {
  return text.empty() ? ordered_json(nullptr) : ordered_json(text);
}

// Lists, keys and failure records all take names from here, so a reader can match them across
// sections.
std::string name_of_task(const model_analysis& a, std::size_t i) {
  return valid_utf8(a.tasks[i].name);
}

ordered_json task_list(const model_analysis& a) {
  ordered_json list = ordered_json::array();
  for (std::size_t i = 0; i < a.tasks.size(); ++i) {
    const rt_task& t = a.tasks[i];
    ordered_json o;
    o["name"] = name_of_task(a, i);
    o["wcet"] = t.wcet;
    o["period"] = t.period;
    o["deadline"] = t.deadline;
    o["offset"] = t.offset;
    o["jitter"] = t.jitter;
    o["blocking"] = t.blocking;
    // Given priorities start at 1, so 0 marks a task without one.
    o["priority"] =
        t.priority == 0 ? ordered_json(nullptr) : ordered_json(t.priority);
    o["utilisation"] = to_string(fraction(t.wcet, t.period));
    list.push_back(std::move(o));
  }
  return list;
}

// The task names of a list of indices.
ordered_json names(const model_analysis& a,
                   const std::vector<std::size_t>& indices) {
  ordered_json list = ordered_json::array();
  for (std::size_t i : indices) list.push_back(name_of_task(a, i));
  return list;
}

// Per task: the response time, how it was found, the slack.
ordered_json response_times(const model_analysis& a,
                            const fp_set_analysis& fp) {
  ordered_json o = ordered_json::object();
  // Responses and blocking terms run parallel to a.tasks. Where a verdict_only analysis stopped at
  // a miss, the tasks after it still hold default records: value null, jobs 0, status "bounded".
  for (std::size_t i = 0; i < fp.responses.size(); ++i) {
    const task_response& r = fp.responses[i];
    ordered_json e;
    e["value"] = or_null(r.value);
    e["status"] = response_status_text(r.status);
    e["meets"] = r.meets;
    // worst_job is 0 by default, so it names a job only when a value was found.
    e["worst_instance"] =
        r.value ? ordered_json(r.worst_job) : ordered_json(nullptr);
    e["jobs"] = r.jobs;
    e["iterations"] = r.iterations;
    e["blocking"] = fp.blocking[i];
    // Deadline 10 and response 7 give 3; response 12 gives -2, the overrun of a miss.
    e["slack"] = r.value ? ordered_json(a.tasks[i].deadline - *r.value)
                         : ordered_json(nullptr);
    e["reason"] = text_or_null(r.reason);
    o[name_of_task(a, i)] = std::move(e);
  }
  return o;
}

// The first task, from the highest priority down, that misses.
ordered_json fp_failure(const model_analysis& a, const fp_set_analysis& fp) {
  for (std::size_t i : fp.order) {
    // Tests `misses`, not the absence of `meets`: a task whose search hit a limit may have neither
    // set and is passed over.
    if (i >= fp.responses.size() || !fp.responses[i].misses) continue;
    return {{"task", name_of_task(a, i)},
            {"response_time", or_null(fp.responses[i].value)}};
  }
  // Also reached when opa found no order, since `order` is then empty; `unplaced` tells that case.
  return nullptr;
}

void add_fixed_priority(ordered_json& o, const model_analysis& a,
                        const fp_set_analysis& fp) {
  o["order"] = names(a, fp.order);
  if (!fp.unplaced.empty()) o["unplaced"] = names(a, fp.unplaced);
  o["response_times"] =
      fp.responses.empty() ? ordered_json(nullptr) : response_times(a, fp);
  o["first_failure"] = fp_failure(a, fp);
}

void add_demand(ordered_json& o, const model_analysis& a,
                const demand_analysis& d) {
  o["points_checked"] = d.points_checked;
  o["bound"] = or_null(d.bound);
  o["bound_by"] = text_or_null(d.bound_by);
  if (!d.failure) {
    o["first_failure"] = nullptr;
    return;
  }
  ordered_json f;
  f["t"] = d.failure->t;
  f["demand"] = static_cast<int64_t>(d.failure->demand);
  f["first"] = d.failure->first;
  ordered_json due = ordered_json::object();
  // Each entry pairs a task index with its number of jobs.
  for (const auto& [i, jobs] : d.failure->due) due[name_of_task(a, i)] = jobs;
  f["due"] = std::move(due);
  o["first_failure"] = std::move(f);
}

void add_margins(ordered_json& o, const model_analysis& a,
                 const policy_answer& p) {
  // Without margins the main keys are still written as null; the jitter key appears only for a
  // fixed-priority answer.
  if (!p.margins) {
    o["margins"] = nullptr;
    o["scaling_factor"] = nullptr;
    o["breakdown_utilisation"] = nullptr;
    if (p.fp) o["tolerated_jitter"] = nullptr;
    return;
  }
  const sensitivity& s = *p.margins;
  ordered_json margins = ordered_json::object();
  // A largest WCET of 5 against a current 3 gives a margin of 2.
  for (std::size_t i = 0; i < a.tasks.size(); ++i)
    margins[name_of_task(a, i)] = {
        {"largest_wcet", s.largest_wcet[i]},
        {"margin", s.largest_wcet[i] - a.tasks[i].wcet}};
  o["margins"] = std::move(margins);
  o["scaling_factor"] =
      s.scaling ? ordered_json(to_string(*s.scaling)) : ordered_json(nullptr);
  o["scaling_note"] = text_or_null(s.scaling_note);
  o["breakdown_utilisation"] = s.breakdown
                                   ? ordered_json(to_string(*s.breakdown))
                                   : ordered_json(nullptr);
  // An empty list means no jitter figures, and the key is left out.
  if (!s.largest_jitter.empty()) {
    ordered_json jitter = ordered_json::object();
    for (std::size_t i = 0; i < a.tasks.size(); ++i)
      jitter[name_of_task(a, i)] = s.largest_jitter[i];
    o["tolerated_jitter"] = std::move(jitter);
  }
}

ordered_json policy_object(const model_analysis& a, const policy_answer& p) {
  ordered_json o;
  o["non_preemptive"] = p.non_preemptive;
  o["schedulable"] = or_null(p.schedulable);
  o["decided_by"] = text_or_null(p.decided_by);
  o["sufficient"] = p.sufficient;
  o["note"] = text_or_null(p.note);
  if (p.fp) add_fixed_priority(o, a, *p.fp);
  // Stays 0 for the other policies, and for opa when the utilisation already ruled the set out.
  if (p.fp && p.fp->opa_tests > 0) o["opa_tests"] = p.fp->opa_tests;
  if (p.edf) add_demand(o, a, *p.edf);
  if (p.run) {
    ordered_json r;
    r["to"] = p.run->to;
    r["misses"] = p.run->misses;
    r["doomed"] = p.run->doomed;
    // Null first, so the key is present even when the run saw no miss. A set first_miss_tick
    // requires first_miss_task to be set too, as both are dereferenced.
    r["first_miss"] = nullptr;
    if (p.run->first_miss_tick)
      r["first_miss"] = {{"tick", *p.run->first_miss_tick},
                         {"task", name_of_task(a, *p.run->first_miss_task)}};
    o["run"] = std::move(r);
  }
  if (p.fp || p.edf) add_margins(o, a, p);
  return o;
}

}  // namespace

std::string model_json(const model& m, const model_analysis& a) {
  ordered_json o;
  o["model"] = valid_utf8(m.name);
  o["utilisation"] = to_string(a.utilisation);
  o["non_preemptive"] = a.non_preemptive;
  o["feasibility_interval"] = {{"rule", feasibility_words(a.interval.rule)},
                               {"end", or_null(a.interval.end)},
                               {"sample", a.interval.sample}};
  o["tasks"] = task_list(a);
  ordered_json policies = ordered_json::object();
  for (const policy_answer& p : a.policies)
    policies[p.policy] = policy_object(a, p);
  o["policies"] = std::move(policies);
  // The replace handler substitutes invalid UTF-8 instead of throwing, which covers strings that
  // did not pass through valid_utf8.
  return o.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace tickplan
