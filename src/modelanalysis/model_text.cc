/*
 * Turns a finished analysis into a report by string building alone; nothing is computed here
 * beyond small display values such as slack. The heading and the task table come first, then one
 * block for each policy in the order the analysis stored them: verdict, response times or demand,
 * run, margins. Each helper returns complete lines or an empty string, so the blocks join without
 * separators. Task indices are the link throughout: orders, responses, margins and failures all
 * refer to positions in the analysis's task list.
 */
#include "modelanalysis/model_text.h"

#include <algorithm>

#include "cli/text.h"

namespace tickplan {

namespace {

// Rows laid out in columns two blanks apart, numbers right-aligned (every
// column but the first); no line ends in blanks.
std::string table(const std::vector<std::vector<std::string>>& rows) {
  // Two passes: a column's width is known only once every row has been measured. The resize only
  // ever grows the list, so rows of unequal length are allowed.
  std::vector<std::size_t> width;
  for (const auto& row : rows) {
    width.resize(std::max(width.size(), row.size()), 0);
    for (std::size_t c = 0; c < row.size(); ++c)
      width[c] = std::max(width[c], row[c].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line = "    ";
    for (std::size_t c = 0; c < row.size(); ++c) {
      // The subtraction cannot wrap, because the width is the maximum over this column, this cell
      // included.
      std::string pad(width[c] - row[c].size(), ' ');
      if (c > 0) line += "  ";
      line += c == 0 ? row[c] + pad : pad + row[c];
    }
    // On a line of blanks only, the search returns npos, and npos + 1 wraps to 0, so the whole
    // line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

// The index is not checked: it must be below the number of tasks.
std::string name_of_task(const model_analysis& a, std::size_t i) {
  return shown_text(a.tasks[i].name);
}

std::string fraction_text(const fraction& f) {
  return to_string(f) + " (" + percent_text(f) + "%)";
}

std::string task_table(const model_analysis& a) {
  std::vector<std::vector<std::string>> rows = {
      {"task", "C", "T", "D", "offset", "J", "B", "priority"}};
  for (std::size_t i = 0; i < a.tasks.size(); ++i) {
    const rt_task& t = a.tasks[i];
    rows.push_back({name_of_task(a, i), std::to_string(t.wcet),
                    std::to_string(t.period), std::to_string(t.deadline),
                    std::to_string(t.offset), std::to_string(t.jitter),
                    std::to_string(t.blocking),
                    t.priority ? std::to_string(t.priority) : "-"});
  }
  return table(rows);
}

// "schedulable, by response times", "not schedulable, by utilisation",
// "not decided".
std::string verdict_line(const policy_answer& p) {
  std::string out =
      "  " + p.policy + (p.non_preemptive ? " (non-preemptive): " : ": ");
  // Presence is tested before the value: an empty optional means undecided, which differs from a
  // stored false.
  if (!p.schedulable) {
    out += "not decided";
  } else {
    out += *p.schedulable ? "schedulable" : "not schedulable";
  }
  if (!p.decided_by.empty()) out += ", by " + p.decided_by;
  if (p.sufficient) out += " (a sufficient test)";
  out += "\n";
  if (!p.note.empty()) out += "    " + p.note + "\n";
  return out;
}

std::string names(const model_analysis& a,
                  const std::vector<std::size_t>& indices) {
  std::string out;
  for (std::size_t k = 0; k < indices.size(); ++k)
    out += (k ? ", " : "") + name_of_task(a, indices[k]);
  return out;
}

// The response-time table, with the margins where they were computed.
std::string responses(const model_analysis& a, const policy_answer& p) {
  // Dereferenced without a test, so the caller must first see that the policy has a fixed-priority
  // analysis.
  const fp_set_analysis& fp = *p.fp;
  std::string out;
  if (!fp.order.empty()) out += "    order: " + names(a, fp.order) + "\n";
  if (!fp.unplaced.empty())
    out += "    no order exists: none of " + names(a, fp.unplaced) +
           " meets its deadline below all the others\n";
  if (fp.responses.empty()) return out;
  std::vector<std::vector<std::string>> rows = {
      {"task", "B", "R", "D", "slack", "worst job", "jobs", "steps"}};
  // The header grows under the same condition as each row below, which keeps the columns matched.
  // Both margin lists are filled here, since the jitter margins are left out only for EDF tests.
  if (p.margins) {
    rows[0].push_back("largest C");
    rows[0].push_back("largest J");
  }
  // Reasons are held back until after the table, so that free text neither splits the rows nor
  // widens a column.
  std::string reasons;
  // Rows follow the priority order, but the responses, blocking and margins are indexed by task,
  // not by position in that order.
  for (std::size_t i : fp.order) {
    const task_response& r = fp.responses[i];
    // Slack is D - R: a deadline of 10 and a response of 7 show 3. The worst job is stored from 0
    // and shown from 1. Without a response value the status takes R's place and both derived cells
    // show "-".
    std::vector<std::string> row = {
        name_of_task(a, i),
        std::to_string(fp.blocking[i]),
        r.value ? std::to_string(*r.value) : response_status_text(r.status),
        std::to_string(a.tasks[i].deadline),
        r.value ? std::to_string(a.tasks[i].deadline - *r.value) : "-",
        r.value ? std::to_string(r.worst_job + 1) : "-",
        std::to_string(r.jobs),
        std::to_string(r.steps)};
    if (p.margins) {
      row.push_back(std::to_string(p.margins->largest_wcet[i]));
      row.push_back(std::to_string(p.margins->largest_jitter[i]));
    }
    rows.push_back(row);
    if (!r.reason.empty())
      reasons += "    " + name_of_task(a, i) + ": " + r.reason + "\n";
  }
  return out + table(rows) + reasons;
}

// The count with its noun, "1 point" or "3 points": the noun's plural
// is its singular with an "s".
std::string counted(int64_t n, const std::string& noun) {
  // Only exactly 1 is singular, so zero reads "0 points".
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string demand(const model_analysis& a, const demand_analysis& d) {
  std::string out;
  if (d.bound)
    out += "    deadlines up to " + std::to_string(*d.bound) + " (" +
           d.bound_by + "), " + counted(d.points_checked, "point") +
           " checked by QPA\n";
  if (!d.reason.empty()) out += "    " + d.reason + "\n";
  if (!d.failure) return out;
  out += std::string("    ") +
         (d.failure->first ? "first failure" : "a failure") +
         ": at t = " + std::to_string(d.failure->t) + " the demand is " +
         std::to_string(static_cast<int64_t>(d.failure->demand)) +
         "; due by then:";
  // The first entry follows the colon after a blank and later ones follow a comma, as in "due by
  // then: a 2 jobs, b 1 job".
  for (std::size_t k = 0; k < d.failure->due.size(); ++k) {
    const auto& [i, jobs] = d.failure->due[k];
    out += (k ? ", " : " ") + name_of_task(a, i) + " " + std::to_string(jobs) +
           (jobs == 1 ? " job" : " jobs");
  }
  return out + "\n";
}

std::string margins(const model_analysis& a, const policy_answer& p) {
  if (!p.margins) return "";
  const sensitivity& s = *p.margins;
  std::string out;
  // Fixed-priority policies already show these values as table columns; EDF has no such table, so
  // they are listed here.
  if (p.edf) {
    out += "    largest C with the others unchanged:";
    for (std::size_t i = 0; i < a.tasks.size(); ++i)
      out += (i ? ", " : " ") + name_of_task(a, i) + " " +
             std::to_string(s.largest_wcet[i]);
    out += "\n";
  }
  // The factor and the breakdown utilisation are set together, so one test covers both. The
  // breakdown is the factor times the utilisation: 5/4 on a set at 4/5 gives 1.
  if (s.scaling) {
    out += "    critical scaling factor " + fraction_text(*s.scaling) +
           ", breakdown utilisation " + fraction_text(*s.breakdown) + "\n";
  }
  // Independent of the factor: a note may explain why there is none, or qualify one that is shown
  // as a bound no factor reaches.
  if (!s.scaling_note.empty())
    out += "    scaling factor: " + s.scaling_note + "\n";
  return out;
}

std::string run(const model_analysis& a, const proof_run& r) {
  std::string out = "    run over ticks 0 to " + std::to_string(r.to) + ": ";
  // Dropped jobs count against the set even when no miss was recorded; the line then reads "0
  // deadlines missed, 2 jobs dropped as doomed".
  if (!r.first_miss_tick && r.doomed == 0) return out + "no deadline missed\n";
  out += counted(r.misses, "deadline") + " missed";
  // The tick and the task of the first miss are stored together, so the tick's presence vouches
  // for both.
  if (r.first_miss_tick)
    out += ", the first at tick " + std::to_string(*r.first_miss_tick) + " (" +
           name_of_task(a, *r.first_miss_task) + ")";
  if (r.doomed) out += ", " + counted(r.doomed, "job") + " dropped as doomed";
  return out + "\n";
}

}  // namespace

std::string model_text(const model& m, const model_analysis& a) {
  std::string out = "Model: " + shown_text(m.name) + "\n";
  out += "Utilisation: " + fraction_text(a.utilisation) + "\n";
  out += "Feasibility interval: ";
  out += a.interval.end ? "ticks 0 to " + std::to_string(*a.interval.end)
                        : std::string("past 2^62 ticks");
  out += std::string(" (") + feasibility_words(a.interval.rule) + ")";
  // For such an interval the analysis makes no run, so no policy below shows one.
  if (a.interval.sample) out += "; a run is one sample, not a proof";
  out += "\n" + task_table(a) + "\n";
  for (const policy_answer& p : a.policies) {
    out += verdict_line(p);
    // These tests are required, as the three helpers take a present value for granted; the margins
    // helper tests for itself and returns nothing when there are none.
    if (p.fp) out += responses(a, p);
    if (p.edf) out += demand(a, *p.edf);
    if (p.run) out += run(a, *p.run);
    out += margins(a, p);
  }
  return out;
}

}  // namespace tickplan
