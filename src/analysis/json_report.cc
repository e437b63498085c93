/*
 * Turns a finished analysis into indented JSON text; nothing is computed here beyond the choice of
 * what to show. json_report builds one object from top to bottom and hands each policy's part of
 * the analysis to its own builder, which in turn shares the helpers for margins, scaling and
 * failures. The objects are ordered_json, so the order of the assignments is the order of the keys
 * in the output. The per-task lists of the analysis are read by the position of the task in the
 * set, and so must run parallel to set.tasks. An optional result without a value is written as
 * null, so that its key is still there.
 */
#include "analysis/json_report.h"

#include <nlohmann/json.hpp>

#include "cli/text.h"

namespace tickplan {

namespace {

using nlohmann::ordered_json;

// The letters as a list of one-letter texts.
ordered_json letter_list(const std::string& letters) {
  ordered_json list = ordered_json::array();
  // A bare char would be stored as a number, 97 for 'a'; a one-letter string keeps it a letter.
  for (char c : letters) list.push_back(std::string(1, c));
  return list;
}

ordered_json task_list(const task_set& set, const set_analysis& a) {
  ordered_json tasks = ordered_json::array();
  for (std::size_t i = 0; i < set.tasks.size(); ++i) {
    const task_entry& t = set.tasks[i];
    ordered_json entry;
    entry["letter"] = std::string(1, task_letter(i));
    entry["name"] = valid_utf8(t.name);
    entry["critical"] = t.critical;
    entry["period"] = t.period;
    entry["exec_time"] = t.exec_time;
    // Text rather than a JSON number, so that the value stays exact: a half is "1/2", a full load
    // "1/1".
    entry["utilisation"] = to_string(a.task_utilisations[i]);
    tasks.push_back(std::move(entry));
  }
  return tasks;
}

// Letter to the largest execution time and the margin, for the tasks
// that take part (every task unless `members` says otherwise).
ordered_json margins_object(const std::vector<task_margin>& margins,
                            const std::string& members) {
  // Made an object at once: with no members the result is {} and not null.
  ordered_json o = ordered_json::object();
  for (char letter : members) {
    // `margins` covers the tasks by position, not just the members: letter 'c' reads margins[2]
    // even when it is the only member.
    const task_margin& m = margins[static_cast<std::size_t>(letter - 'a')];
    o[std::string(1, letter)] = {
        {"largest_exec_time", m.largest_exec_time
                                  ? ordered_json(*m.largest_exec_time)
                                  : ordered_json(nullptr)},
        {"margin", m.margin}};
  }
  return o;
}

std::string every_letter(const task_set& set) {
  std::string letters;
  for (std::size_t i = 0; i < set.tasks.size(); ++i) letters += task_letter(i);
  return letters;
}

// The scaling factor and the whole-tick execution times it allows.
void add_scaling(ordered_json& o, const task_set& set,
                 const scaling_factor& s) {
  o["scaling_factor"] = to_string(s.factor);
  ordered_json times = ordered_json::object();
  for (std::size_t i = 0; i < set.tasks.size(); ++i)
    times[std::string(1, task_letter(i))] = s.exec_times[i];
  o["scaled_exec_times"] = std::move(times);
}

// The first tick with lines of one kind: its tick, its letters and its
// jobs; under MUF each job with its criticality and what held it back.
ordered_json failure_object(const task_set& set,
                            const std::optional<run_failure>& first, bool muf) {
  // Becomes JSON null, so callers can pass an empty optional as it is.
  if (!first) return nullptr;
  ordered_json o;
  o["tick"] = first->tick;
  // A run to the hyperperiod can go past the file's own end: with a max_time of 20 and a
  // hyperperiod of 60, a failure at tick 45 gives false, one at tick 20 still true.
  o["within_max_time"] = first->tick <= set.max_time;
  // Both lists get one entry per job in the same order, so a task with two jobs at this tick has
  // its letter here twice.
  ordered_json letters = ordered_json::array();
  ordered_json jobs = ordered_json::array();
  for (const failing_job& j : first->jobs) {
    letters.push_back(std::string(1, j.task));
    ordered_json job;
    job["task"] = std::string(1, j.task);
    job["instance"] = j.instance;
    job["deadline"] = j.deadline;
    if (muf) {
      job["critical"] = j.critical;
      if (!j.critical) {
        // Stays {} when no critical task ran in the job's window, which differs from a critical
        // job, where the key is left out.
        ordered_json held = ordered_json::object();
        for (const auto& [letter, ticks] : j.held_by)
          held[std::string(1, letter)] = ticks;
        job["held_by"] = std::move(held);
      }
    }
    jobs.push_back(std::move(job));
  }
  o["tasks"] = std::move(letters);
  o["jobs"] = std::move(jobs);
  return o;
}

// How a laxity policy was decided, the run behind it and its failures.
void add_laxity(ordered_json& o, const task_set& set, const laxity_analysis& l,
                bool muf) {
  const char* how = decided_by_text(l.how);
  // Tests the first character, not the pointer: an empty text becomes null.
  o["decided_by"] = *how ? ordered_json(how) : ordered_json(nullptr);
  o["checked_up_to"] = l.run_to;
  o["first_failure"] = failure_object(set, l.first_failure, muf);
  o["first_lost"] = failure_object(set, l.first_lost, muf);
}

// Letter to the recurrence's successive values, the fixed point last (or
// the last value reached when the search stopped); null for a task whose
// recurrence has no fixed point, which is never solved.
ordered_json iterations_object(const task_set& set, const rm_analysis& rm) {
  ordered_json o = ordered_json::object();
  for (std::size_t i = 0; i < set.tasks.size(); ++i) {
    const std::vector<int64_t>& values = rm.iterations[i];
    o[std::string(1, task_letter(i))] =
        values.empty() ? ordered_json(nullptr) : ordered_json(values);
  }
  return o;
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
  o["response_iterations"] = iterations_object(set, rm);
  o["schedulable"] = rm.schedulable;
  // Set first so that the key exists without a failure; a later assignment replaces the value and
  // keeps the key's place.
  o["first_failure"] = nullptr;
  if (rm.first_failure) {
    o["first_failure"] = {{"tick", rm.first_failure->tick},
                          {"tasks", letter_list(rm.first_failure->tasks)}};
  }
  o["margins"] = margins_object(rm.margins, every_letter(set));
  add_scaling(o, set, rm.scaling);
  return o;
}

ordered_json edf_object(const task_set& set, const edf_analysis& edf) {
  ordered_json o;
  o["schedulable"] = edf.schedulable;
  o["first_failure"] = nullptr;
  // The double braces make an object with one key; single ones would make the list ["tick", n].
  if (edf.first_failure) o["first_failure"] = {{"tick", *edf.first_failure}};
  o["margins"] = margins_object(edf.margins, every_letter(set));
  add_scaling(o, set, edf.scaling);
  return o;
}

ordered_json llf_object(const task_set& set, const set_analysis& a) {
  ordered_json o;
  o["schedulable"] = a.llf_schedulable;
  // LLF has no critical set, so its jobs go out without `critical` and `held_by`.
  add_laxity(o, set, a.llf, false);
  return o;
}

ordered_json muf_object(const task_set& set, const muf_analysis& muf) {
  ordered_json o;
  o["critical_set"] = letter_list(muf.critical_set);
  o["rejected"] = letter_list(muf.rejected);
  o["critical_utilisation"] = to_string(muf.critical_utilisation);
  o["critical_fits"] = muf.critical_fits;
  const std::optional<bool>& verdict = muf.verdict.schedulable;
  // Asks whether there is a verdict, not what it is: false stays false, and null means open, as
  // when the load fits, some task is not critical and a run short of the hyperperiod shows no
  // failure.
  o["schedulable"] = verdict ? ordered_json(*verdict) : ordered_json(nullptr);
  add_laxity(o, set, muf.verdict, true);
  // Only tasks of the critical set get a margin here; the others have no key at all.
  o["margins"] = margins_object(muf.margins, muf.critical_set);
  return o;
}

}  // namespace

std::string json_report(const task_set& set, const set_analysis& a) {
  ordered_json o;
  o["set"] = valid_utf8(set.name);
  o["max_time"] = set.max_time;
  o["utilisation"] = to_string(a.utilisation);
  o["hyperperiod"] =
      a.hyperperiod ? ordered_json(*a.hyperperiod) : ordered_json(nullptr);
  o["covers_hyperperiod"] = a.covers_hyperperiod;
  o["tasks"] = task_list(set, a);
  o["rm"] = rm_object(set, a.rm);
  o["edf"] = edf_object(set, a.edf);
  o["llf"] = llf_object(set, a);
  o["muf"] = muf_object(set, a.muf);
  // With the replace handler a string that is not valid UTF-8 gets replacement characters instead
  // of making dump throw; the false leaves non-ASCII letters unescaped.
  return o.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace tickplan
