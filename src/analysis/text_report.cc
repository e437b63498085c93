/*
 * Turns a finished set_analysis into plain text; the schedulability answers and margins are all
 * worked out before this code runs. text_report joins four sections, and each section builds its
 * own string from small helpers that share no state, so the order of the report is simply the
 * order of the appends. Per-task vectors are held in file order, and a task letter finds its place
 * in them as letter - 'a', so 'c' reads entry 2. Strings of letters carry either file order or
 * priority order, and the tables follow whichever they are given.
 */
#include "analysis/text_report.h"

#include <algorithm>
#include <vector>

#include "analysis/response_time.h"
#include "cli/text.h"
#include "policies/load.h"

namespace tickplan {

namespace {

// Rows of cells laid out in columns two blanks apart; a column whose flag
// is set is right-aligned. No row ends in blanks.
std::string table(const std::vector<std::vector<std::string>>& rows,
                  const std::vector<bool>& right, const std::string& indent) {
  // The flags fix the number of columns: a row may have fewer cells than `right`, but one with
  // more would index past both vectors.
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
      // The width is the column's longest cell, so this subtraction never goes below zero. The
      // header row is measured like the others.
      std::string pad(width[c] - row[c].size(), ' ');
      if (c > 0) line += "  ";
      line += right[c] ? pad + row[c] : row[c] + pad;
    }
    // Padding a left-aligned last cell, or an empty one, leaves blanks at the end. For a line of
    // nothing but blanks the search gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

// The fraction as a reader writes it: "24" for a whole number, "7/8"
// otherwise (the JSON report keeps "24/1", which its readers parse).
std::string fraction_text(const fraction& value) {
  std::string text = to_string(value);
  // The slash is part of the test, so "7/11" stays whole while "24/1" loses its last two
  // characters.
  return text.ends_with("/1") ? text.substr(0, text.size() - 2) : text;
}

std::string fraction_with_percent(const fraction& value) {
  return fraction_text(value) + " (" + percent_text(value) + "%)";
}

// "1 tick", "3 ticks".
std::string ticks_text(int64_t ticks) {
  return std::to_string(ticks) + (ticks == 1 ? " tick" : " ticks");
}

// The margins of the tasks of `members` as a table, or one line when the
// set already fails.
std::string margins_text(const task_set& set,
                         const std::vector<task_margin>& margins,
                         const std::string& members, const std::string& what,
                         const std::string& fails) {
  // An empty member list has to leave here, since the next test reads members[0].
  if (members.empty()) return "";
  // One entry answers for all: the margin functions either return before filling anything, when
  // the set already fails, or fill every task they were given. The unchecked dereference in the
  // loop below relies on this. A margin of 0 is still a filled entry: with times 1 and 1 over
  // periods 4 and 2, the spare utilisation is 1/4, so task b may grow by floor(2/4) = 0 and is
  // shown as largest 1, margin 0.
  if (!margins[static_cast<std::size_t>(members[0] - 'a')].largest_exec_time) {
    return "  Margins: 0 for every task: " + fails + "\n";
  }
  std::string out =
      "  Margins, the largest execution time of each task with the others unchanged, " +
      what + ":\n";
  std::vector<std::vector<std::string>> rows = {
      {"task", "exec", "largest", "margin"}};
  for (char letter : members) {
    std::size_t i = static_cast<std::size_t>(letter - 'a');
    rows.push_back({std::string(1, letter),
                    std::to_string(set.tasks[i].exec_time),
                    std::to_string(*margins[i].largest_exec_time),
                    std::to_string(margins[i].margin)});
  }
  return out + table(rows, {false, true, true, true}, "    ");
}

// The critical scaling factor and the whole ticks it allows.
std::string scaling_text(const task_set& set, const scaling_factor& s) {
  std::string out =
      "  Critical scaling factor: " + fraction_with_percent(s.factor) +
      ", the largest by which every execution time may be multiplied with the set still schedulable\n";
  // Each time is rounded down on its own, so a factor above 1 may leave a short task as it was: at
  // 4/3 an execution time of 3 becomes 4, but 2 stays 2 because 8/3 is cut to 2. A factor below 1
  // gives times smaller than those in the file.
  out += "    the file holds whole ticks; the execution times it allows:";
  for (std::size_t i = 0; i < set.tasks.size(); ++i) {
    out += (i == 0 ? " " : ", ") + std::string(1, task_letter(i)) + " " +
           std::to_string(s.exec_times[i]);
  }
  return out + "\n";
}

// One job of a first failure: its task and instance, and under MUF its
// place in the critical set or what held it back.
std::string job_text(const failing_job& j, bool lost, bool muf) {
  std::string text =
      std::string(1, j.task) + " instance " + std::to_string(j.instance);
  // Only a lost-deadline line names the deadline; the failure line leaves it out.
  if (lost) text += ", deadline " + std::to_string(j.deadline);
  // The fields `critical` and `held_by` are read only past this point, so other policies need not
  // give them a meaning.
  if (!muf) return text;
  if (j.critical) return text + " (in the critical set)";
  text += " (not in the critical set; ";
  if (j.held_by.empty()) return text + "no critical task ran in its window)";
  text += "in its window the critical tasks ran:";
  for (std::size_t k = 0; k < j.held_by.size(); ++k) {
    // Each entry pairs a critical task's letter with the ticks it ran, giving for example "a 3
    // ticks, b 1 tick".
    text += (k == 0 ? " " : ", ") + std::string(1, j.held_by[k].first) + " " +
            ticks_text(j.held_by[k].second);
  }
  return text + ")";
}

// "  First Deadline Failure under -l: at tick 15, task d instance 1", or
// none up to the last tick that the run checked. Under MUF with a
// critical set, `muf` gives each job its place in it.
std::string first_line(const task_set& set, const laxity_analysis& l,
                       char policy, bool lost, bool muf = false) {
  // Both branches are members of `l`, so the reference binds to the analysis itself and copies
  // nothing. It is empty when the run saw no such event.
  const std::optional<run_failure>& first =
      lost ? l.first_lost : l.first_failure;
  std::string out = std::string(lost ? "  First lost deadline under -"
                                     : "  First Deadline Failure under -") +
                    policy + ": ";
  if (!first) return out + "none up to tick " + std::to_string(l.run_to) + "\n";
  out += "at tick " + std::to_string(first->tick);
  // A run may go on beyond MAXTIME, up to run_to, so a tick out there is marked as one that a
  // plain run of the set would not reach.
  if (first->tick > set.max_time)
    out += " (past MAXTIME " + std::to_string(set.max_time) + ")";
  out += first->jobs.size() > 1 ? ", tasks " : ", task ";
  for (std::size_t k = 0; k < first->jobs.size(); ++k) {
    // Jobs are parted by semicolons because the text of one job can itself hold commas.
    if (k > 0) out += "; ";
    out += job_text(first->jobs[k], lost, muf);
  }
  return out + "\n";
}

// The verdict of a laxity policy and what settled it.
std::string laxity_verdict(const laxity_analysis& l, const std::string& name,
                           const std::optional<int64_t>& hyperperiod) {
  std::string h = hyperperiod ? std::to_string(*hyperperiod) : "";
  // `how` picks the sentence. Only the hyperperiod and utilisation cases can go either way, so
  // only they dereference `schedulable`, which must be set for them; the critical-set and MAXTIME
  // cases each stand for one fixed answer.
  switch (l.how) {
    case decided_by::hyperperiod:
      return *l.schedulable
                 ? "  Exactly schedulable under " + name +
                       ": a run to the hyperperiod " + h +
                       " has no Deadline Failure and no lost deadline\n"
                 : "  Not schedulable under " + name +
                       ": a run to the hyperperiod " + h +
                       " has a Deadline Failure or a lost deadline\n";
    case decided_by::utilisation:
      return *l.schedulable
                 ? "  Exactly schedulable under " + name +
                       ": the utilisation is at most 1 (the hyperperiod is too long to run)\n"
                 : "  Not schedulable under " + name +
                       ": the utilisation exceeds 1\n";
    case decided_by::critical_set:
      return "  Exactly schedulable under " + name +
             ": every task is in the critical set and its utilisation is at most 1\n";
    case decided_by::failure_up_to_max_time:
      return "  Not schedulable under " + name + ": a run to MAXTIME " +
             std::to_string(l.run_to) +
             " has a Deadline Failure or a lost deadline\n";
    // Leaves the switch for the undecided sentence below, which claims nothing past run_to.
    case decided_by::none:
      break;
  }
  return "  Not decided under " + name +
         ": the hyperperiod is too long to run; no failure up to tick " +
         std::to_string(l.run_to) + "; not decided beyond\n";
}

// Whether MUF's critical set is guaranteed whatever the other tasks do.
std::string critical_guarantee(const muf_analysis& muf) {
  // With no critical task there is nothing to guarantee, so the line is dropped altogether.
  if (muf.critical_set.empty()) return "";
  return muf.critical_fits
             ? "  The critical set is guaranteed: its exact utilisation is at most 1, and it is served first\n"
             : "  The critical set is not guaranteed: its exact utilisation exceeds 1\n";
}

// Names every task in file order, for the RM and EDF margins, where the whole set takes part. MUF
// passes its critical set instead.
std::string every_letter(const task_set& set) {
  std::string letters;
  for (std::size_t i = 0; i < set.tasks.size(); ++i) letters += task_letter(i);
  return letters;
}

// Lists each task's parameters beside its exact utilisation, then the total and the hyperperiod.
// The last heading is empty because that column only repeats the utilisation as a percentage. Each
// row needs seven cells to match the seven alignment flags.
std::string tasks_section(const task_set& set, const set_analysis& a) {
  std::vector<std::vector<std::string>> rows = {
      {"task", "name", "critical", "period", "exec", "utilisation", ""}};
  for (std::size_t i = 0; i < set.tasks.size(); ++i) {
    const task_entry& t = set.tasks[i];
    rows.push_back({std::string(1, task_letter(i)), shown_text(t.name),
                    t.critical ? "HIGH" : "-", std::to_string(t.period),
                    std::to_string(t.exec_time),
                    fraction_text(a.task_utilisations[i]),
                    percent_text(a.task_utilisations[i]) + "%"});
  }
  std::string out = "Tasks, in file order:\n";
  out += table(rows, {false, false, false, true, true, false, true}, "  ");
  out += "Total utilisation: " + fraction_with_percent(a.utilisation) + "\n";
  out += "Hyperperiod: ";
  // No value means that the hyperperiod does not fit a signed 64-bit integer, and
  // `covers_hyperperiod` is then not consulted.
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
    // Above eight values only the first six and the last are printed. Setting k to size - 2 lets
    // the loop's own increment land on the last one: with 20 values, 0 to 5 are printed, k jumps
    // to 18, and the next pass prints value 19. Nine is the shortest list that is cut, and it
    // loses two values.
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

// Gives one row per task in priority order, so that the tasks which delay a row stand above it.
// Each row falls into one of three cases: a response time was found, the search was stopped, or no
// search result exists because the tasks before it leave no processor time.
std::string response_table(const task_set& set, const rm_analysis& rm) {
  std::vector<std::vector<std::string>> rows = {
      {"task", "period", "response", "slack", "iterations"}};
  for (char letter : rm.order) {
    std::size_t i = static_cast<std::size_t>(letter - 'a');
    const task_entry& t = set.tasks[i];
    std::string response = "none";
    std::string slack;
    std::string steps =
        "unbounded: the tasks before it use the whole processor";
    if (rm.response_times[i]) {
      response = std::to_string(*rm.response_times[i]);
      // A response time may be found and still be too long, which makes the slack negative: a
      // period of 10 with a response of 12 gives -2.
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
    // A task without a response time counts as late. One whose response equals its period is on
    // time, as the deadline is the period itself.
    if (!rm.response_times[i] || *rm.response_times[i] > set.tasks[i].period) {
      letters += letter;
    }
  }
  return letters;
}

// Words the verdict that tickplan -r gives from its load bound, which may be less certain than the
// exact answer printed after it. Any verdict other than "is" or "is not" reads as "MAY NOT be",
// and both of those other outcomes describe the load as above the bound.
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

// Sets tickplan's own RM verdict beside the exact one, then gives the evidence: first failure, the
// two quick tests, response times, margins and scaling factor.
std::string rm_section(const task_set& set, const set_analysis& a) {
  const rm_analysis& rm = a.rm;
  std::string out = "\nRate Monotonic (-r)\n";
  out += "  Priority order: " + letters_text(rm.order) + "\n";
  out += tickplan_rm_verdict(set, rm);
  if (rm.schedulable) {
    out +=
        "  Exact answer: exactly schedulable under RM: every response time is within its period\n";
  } else {
    // The late tasks are gathered only when the exact test fails, and their number picks singular
    // or plural wording.
    std::string late = rm_misses(set, rm);
    out += "  Exact answer: not schedulable under RM: the first " +
           std::string(late.size() > 1 ? "jobs of " : "job of ") +
           letters_text(late) +
           (late.size() > 1 ? " run past their deadlines\n"
                            : " runs past its deadline\n");
  }
  // This comes from a field apart from the exact answer and reaches only to MAXTIME, so "none"
  // here is no proof that the set is schedulable.
  out += "  First Deadline Failure under -r: ";
  if (rm.first_failure) {
    const std::string& tasks = rm.first_failure->tasks;
    out += "at tick " + std::to_string(rm.first_failure->tick) +
           (tasks.size() > 1 ? ", tasks " : ", task ") + letters_text(tasks) +
           "\n";
  } else {
    out += "none up to MAXTIME " + std::to_string(set.max_time) + "\n";
  }
  // Passing this test is enough but not necessary. Times 1 and 2 over periods 2 and 4 give 3/2 x
  // 3/2 = 9/4, above 2, yet the periods are harmonic and the utilisation is exactly 1, so the set
  // is schedulable all the same.
  out += "  Hyperbolic bound: the product of (U + 1) is " +
         fraction_text(rm.hyperbolic_product) +
         (rm.hyperbolic ? ", at most 2: schedulable by this test alone\n"
                        : ", above 2: this test alone does not decide\n");
  out += std::string("  Harmonic periods: ") +
         (rm.harmonic
              ? "yes: schedulable exactly when the utilisation is at most 1\n"
              : "no\n");
  out +=
      "  Response times, R = C + the sum over the tasks before of ceil(R / T) x C:\n";
  out += response_table(set, rm);
  out += margins_text(set, rm.margins, every_letter(set),
                      "by exact response-time analysis",
                      "the set already fails under RM");
  out += scaling_text(set, rm.scaling);
  return out;
}

// Covers two policies at once, because the utilisation test, the margins and the scaling factor
// hold for both. Only the laxity verdict and the last two lines are particular to LLF.
std::string edf_section(const task_set& set, const set_analysis& a) {
  std::string out =
      "\nEarliest Deadline First (-e) and Least Laxity First (-l)\n";
  std::string u = fraction_text(a.utilisation);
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
  out += margins_text(set, a.edf.margins, every_letter(set),
                      "under EDF and LLF (utilisation at most 1)",
                      "the utilisation already exceeds 1");
  out += scaling_text(set, a.edf.scaling);
  out += laxity_verdict(a.llf, "LLF", a.hyperperiod);
  // Asked twice, since the first Deadline Failure and the first lost deadline are kept separately
  // and may be present or absent independently in the text.
  out += first_line(set, a.llf, 'l', false);
  out += first_line(set, a.llf, 'l', true);
  return out;
}

// Reports the critical set first, because the verdict, the notes on each failing job and the
// margins all refer to it.
std::string muf_section(const task_set& set, const set_analysis& a) {
  const muf_analysis& muf = a.muf;
  std::string out = "\nMaximum Urgency First (-m)\n";
  out += "  Critical set, as tickplan -m takes it: " +
         letters_text(muf.critical_set) + "\n";
  out += "  HIGH tasks that do not fit: " + letters_text(muf.rejected) + "\n";
  out += "  Critical utilisation: " +
         fraction_with_percent(muf.critical_utilisation) +
         (muf.critical_fits ? ", at most 1\n" : ", above 1\n");
  // The set was chosen with single-precision sums but is judged here with exact ones. A sum just
  // over 1, such as 1 + 2^-30, rounds to 1 in single precision and so can pass the first and fail
  // the second.
  if (!muf.critical_fits) {
    out +=
        "  Single precision lets in this critical set although its exact utilisation exceeds 1.\n";
  }
  if (muf.exact_critical_set != muf.critical_set) {
    out += "  With exact sums the critical set would be: " +
           letters_text(muf.exact_critical_set) + "\n";
  }
  out += laxity_verdict(muf.verdict, "MUF", a.hyperperiod);
  // Only an undecided verdict leaves a use for this weaker statement about the critical tasks
  // alone.
  if (muf.verdict.how == decided_by::none) out += critical_guarantee(muf);
  // With an empty critical set the flag is false, so jobs are listed without a remark about their
  // place in it.
  out += first_line(set, muf.verdict, 'm', false, !muf.critical_set.empty());
  out += first_line(set, muf.verdict, 'm', true, !muf.critical_set.empty());
  // Only critical tasks get margins here, and with none of them margins_text adds nothing.
  out += margins_text(set, muf.margins, muf.critical_set,
                      "keeping the critical set's utilisation at most 1",
                      "the critical set's utilisation already exceeds 1");
  return out;
}

}  // namespace

// The blank line before the task table is written here, while the three policy sections each begin
// with their own.
std::string text_report(const task_set& set, const set_analysis& a) {
  std::string out = "Task set: " + shown_text(set.name) + "\n";
  out += "MAXTIME: " + std::to_string(set.max_time) + "\n\n";
  out += tasks_section(set, a);
  out += rm_section(set, a);
  out += edf_section(set, a);
  out += muf_section(set, a);
  return out;
}

}  // namespace tickplan
