#include "analysis/text_report.h"

#include <algorithm>
#include <vector>

#include "analysis/response_time.h"
#include "policies/load.h"

namespace tickplan {

namespace {

// Rows of cells laid out in columns two blanks apart; a column whose flag
// is set is right-aligned. No row ends in blanks.
std::string table(const std::vector<std::vector<std::string>>& rows,
                  const std::vector<bool>& right, const std::string& indent) {
  std::vector<std::size_t> width(right.size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      width[c] = std::max(width[c], row[c].size());
    }
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line = indent;
    for (std::size_t c = 0; c < row.size(); ++c) {
      std::string pad(width[c] - row[c].size(), ' ');
      if (c > 0) line += "  ";
      line += right[c] ? pad + row[c] : row[c] + pad;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

// "a, b, c", or "none".
std::string letters_text(const std::string& letters) {
  if (letters.empty()) return "none";
  std::string text;
  for (char c : letters) {
    if (!text.empty()) text += ", ";
    text += c;
  }
  return text;
}

std::string fraction_with_percent(const fraction& value) {
  return to_string(value) + " (" + percent_text(value) + "%)";
}

std::string tasks_section(const task_set& set, const set_analysis& a) {
  std::vector<std::vector<std::string>> rows = {
      {"task", "name", "critical", "period", "exec", "utilisation", ""}};
  for (std::size_t i = 0; i < set.tasks.size(); ++i) {
    const task_spec& t = set.tasks[i];
    rows.push_back({std::string(1, task_letter(i)), t.name,
                    t.critical ? "HIGH" : "-", std::to_string(t.period),
                    std::to_string(t.exec_time),
                    to_string(a.task_utilisations[i]),
                    percent_text(a.task_utilisations[i]) + "%"});
  }
  std::string out = "Tasks, in file order:\n";
  out += table(rows, {false, false, false, true, true, false, true}, "  ");
  out += "Total utilisation: " + fraction_with_percent(a.utilisation) + "\n";
  out += "Hyperperiod: ";
  if (!a.hyperperiod) {
    out += "beyond 2^63 - 1; MAXTIME does not cover it\n";
  } else {
    out += std::to_string(*a.hyperperiod) +
           (a.covers_hyperperiod ? "; MAXTIME covers it\n"
                                 : "; MAXTIME does not cover it\n");
  }
  return out;
}

// The recurrence's values, the middle left out when there are many.
std::string iterations_text(const std::vector<int64_t>& values) {
  std::string text;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (values.size() > 8 && k == 6) {
      text += " ...";
      k = values.size() - 2;
      continue;
    }
    if (!text.empty()) text += " ";
    text += std::to_string(values[k]);
  }
  if (values.size() > 8) {
    text += " (" + std::to_string(values.size()) + " values)";
  }
  return text;
}

std::string response_table(const task_set& set, const rm_analysis& rm) {
  std::vector<std::vector<std::string>> rows = {
      {"task", "period", "response", "slack", "iterations"}};
  for (char letter : rm.order) {
    std::size_t i = static_cast<std::size_t>(letter - 'a');
    const task_spec& t = set.tasks[i];
    std::string response = "none";
    std::string slack;
    std::string steps = "unbounded: the tasks before it use the whole processor";
    if (rm.response_times[i]) {
      response = std::to_string(*rm.response_times[i]);
      slack = std::to_string(t.period - *rm.response_times[i]);
      steps = iterations_text(rm.iterations[i]);
    } else if (rm.search_stopped[i]) {
      response = "past " + std::to_string(t.period);
      steps = iterations_text(rm.iterations[i]) + ", stopped after " +
              std::to_string(RESPONSE_STEP_LIMIT) + " steps";
    }
    rows.push_back({std::string(1, letter), std::to_string(t.period), response,
                    slack, steps});
  }
  return table(rows, {false, true, true, true, false}, "    ");
}

// The tasks whose first job runs past its deadline.
std::string rm_misses(const task_set& set, const rm_analysis& rm) {
  std::string letters;
  for (char letter : rm.order) {
    std::size_t i = static_cast<std::size_t>(letter - 'a');
    if (!rm.response_times[i] || *rm.response_times[i] > set.tasks[i].period) {
      letters += letter;
    }
  }
  return letters;
}

std::string tickplan_rm_verdict(const task_set& set, const rm_analysis& rm) {
  std::string word = rm.verdict == "is"       ? "IS"
                     : rm.verdict == "is not" ? "IS NOT"
                                              : "MAY NOT be";
  std::string relation = rm.verdict == "is" ? "within" : "above";
  return "  tickplan -r says: the whole task set " + word +
         " schedulable under RM (load " + load_percent(rm.load) + "% " +
         relation + " the bound " +
         load_percent(static_cast<float>(rm.liu_layland_bound)) + "% for " +
         std::to_string(set.tasks.size()) + " tasks)\n";
}

std::string rm_section(const task_set& set, const set_analysis& a) {
  const rm_analysis& rm = a.rm;
  std::string out = "\nRate Monotonic (-r)\n";
  out += "  Priority order: " + letters_text(rm.order) + "\n";
  out += tickplan_rm_verdict(set, rm);
  if (rm.schedulable) {
    out +=
        "  Exact answer: exactly schedulable under RM: every response "
        "time is within its period\n";
  } else {
    std::string late = rm_misses(set, rm);
    out += "  Exact answer: not schedulable under RM: the first " +
           std::string(late.size() > 1 ? "jobs of " : "job of ") +
           letters_text(late) +
           (late.size() > 1 ? " run past their deadlines\n"
                            : " runs past its deadline\n");
  }
  out += "  First Deadline Failure under -r: ";
  if (rm.first_failure) {
    const std::string& tasks = rm.first_failure->tasks;
    out += "at tick " + std::to_string(rm.first_failure->tick) +
           (tasks.size() > 1 ? ", tasks " : ", task ") + letters_text(tasks) +
           "\n";
  } else {
    out += "none up to MAXTIME " + std::to_string(set.max_time) + "\n";
  }
  out += "  Hyperbolic bound: the product of (U + 1) is " +
         to_string(rm.hyperbolic_product) +
         (rm.hyperbolic ? ", at most 2: schedulable by this test alone\n"
                        : ", above 2: this test alone does not decide\n");
  out += std::string("  Harmonic periods: ") +
         (rm.harmonic ? "yes: schedulable exactly when the utilisation is at "
                        "most 1\n"
                      : "no\n");
  out +=
      "  Response times, R = C + the sum over the tasks before of "
      "ceil(R / T) x C:\n";
  out += response_table(set, rm);
  return out;
}

std::string edf_section(const task_set& set, const set_analysis& a) {
  std::string out =
      "\nEarliest Deadline First (-e) and Least Laxity First (-l)\n";
  std::string u = to_string(a.utilisation);
  if (a.edf.schedulable) {
    out += "  Exactly schedulable under EDF and LLF: the utilisation " + u +
           " is at most 1.\n";
  } else {
    out += "  Not schedulable under EDF or LLF: the utilisation " + u +
           " exceeds 1.\n";
  }
  out += "  First Deadline Failure under -e: ";
  if (a.edf.first_failure) {
    out += "at tick " + std::to_string(*a.edf.first_failure) + "\n";
  } else {
    out += "none up to MAXTIME " + std::to_string(set.max_time) + "\n";
  }
  return out;
}

std::string muf_section(const set_analysis& a) {
  const muf_analysis& muf = a.muf;
  std::string out = "\nMaximum Urgency First (-m)\n";
  out += "  Critical set, as tickplan -m takes it: " +
         letters_text(muf.critical_set) + "\n";
  out += "  HIGH tasks that do not fit: " + letters_text(muf.rejected) + "\n";
  out += "  Critical utilisation: " +
         fraction_with_percent(muf.critical_utilisation) +
         (muf.critical_fits ? ", at most 1\n" : ", above 1\n");
  if (!muf.critical_fits) {
    out +=
        "  Single precision lets in this critical set although its exact "
        "utilisation exceeds 1.\n";
  }
  if (muf.exact_critical_set != muf.critical_set) {
    out += "  With exact sums the critical set would be: " +
           letters_text(muf.exact_critical_set) + "\n";
  }
  return out;
}

}  // namespace

std::string text_report(const task_set& set, const set_analysis& a) {
  std::string out = "Task set: " + set.name + "\n";
  out += "MAXTIME: " + std::to_string(set.max_time) + "\n\n";
  out += tasks_section(set, a);
  out += rm_section(set, a);
  out += edf_section(set, a);
  out += muf_section(a);
  return out;
}

}  // namespace tickplan
