// The properties that every whole run must have: how it ends, what it
// writes before a write error, and for a run that completes, its printed
// report rebuilt exactly from the result of simulate() on the same set.
#ifndef TICKPLAN_TESTS_FUZZ_RUN_ORACLE_H_
#define TICKPLAN_TESTS_FUZZ_RUN_ORACLE_H_

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "../support/harness.h"
#include "../support/report_check.h"
#include "driver/run.h"
#include "driver/simulate.h"
#include "fuzz_input.h"
#include "policies/policy_table.h"
#include "report/timeline.h"
#include "taskset/fail.h"
#include "taskset/loader.h"

namespace tickplan::testing {

/// The three scale rows and the timeline piece for ticks [start, start+n).
inline std::string expected_piece(const std::string& shown, std::size_t start,
                                  std::size_t n) {
  std::string units, tens, hundreds;
  // The ticks are absolute, not counted from the piece, so the scale runs on from one piece to the
  // next. Tick 120 gives units 0, tens 2 and hundreds 1; at tick 1000 the hundreds digit wraps to
  // 0.
  for (std::size_t t = start; t < start + n; ++t) {
    units += static_cast<char>('0' + t % 10);
    // Spaces between the marked ticks keep every row n characters long, so each digit stands under
    // its own tick.
    tens += t % 10 == 0 ? static_cast<char>('0' + t / 10 % 10) : ' ';
    hundreds += t % 100 == 0 ? static_cast<char>('0' + t / 100 % 10) : ' ';
  }
  // The line feed here and the one at the end together leave a blank line between two pieces.
  std::string piece = "\n";
  piece.append(shown, start, n);
  for (const std::string* row : {&units, &tens, &hundreds})
    piece += "\n" + *row;
  return piece + "\n";
}

/// The report from the timeline to the end, as the result says it must be.
inline std::string expected_tail(const task_set& set, const run_result& sim,
                                 const policy_row& policy) {
  std::string text = "\nTIMELINE: [";
  text += policy.display_name;
  text += "]\n";
  std::string shown = blanked(sim.timeline);
  for (std::size_t start = 0; start < shown.size(); start += PIECE_WIDTH) {
    // The last piece holds only what is left, so the scale rows end where the timeline ends.
    std::size_t n = std::min<std::size_t>(PIECE_WIDTH, shown.size() - start);
    text += expected_piece(shown, start, n);
  }
  text += '\n';
  text += std::to_string(sim.ctx_switches);
  text += " context switches\nCross-reference Names:\n";
  for (std::size_t i = 0; i < set.tasks.size(); ++i) {
    // The letter is made a string first, because adding a char to a literal would move a pointer
    // instead of joining text.
    text += std::string(1, task_letter(i)) + "\t" + set.tasks[i].name + "\n";
  }
  return text;
}

/// The lines printed while the clock runs, as the result's events say.
inline std::string expected_clock_lines(const task_set& set,
                                        const run_result& sim) {
  std::string text;
  for (const run_event& e : sim.events) {
    // Releases and completions print no line here. The rest keep the order of sim.events, so the
    // order of the printed lines is checked too.
    if (e.kind != event_kind::failure && e.kind != event_kind::lost) continue;
    // The letter indexes the tasks without a range check; check_result has to run first, since it
    // stops on an event whose letter is outside the set.
    text +=
        event_line(e, set.tasks[static_cast<std::size_t>(e.task - 'a')].name) +
        "\n";
  }
  return text;
}

/// Checks the result of simulate() against itself: the timeline's size and
/// letters, each job's fate and its events, the ticks each task ran.
inline void check_result(const task_set& set, const run_result& sim) {
  std::size_t n = set.tasks.size();
  // Ticks 0 and max_time both count: a max_time of 9 needs 10 letters.
  expect(sim.timeline.size() == static_cast<std::size_t>(set.max_time) + 1,
         "the timeline holds max_time + 1 ticks");
  std::array<long, 26> ran{};
  for (char c : sim.timeline) {
    // This must come before the count below, which uses the letter as an index. Z ticks are
    // charged to no task.
    expect(c == 'Z' || (c >= 'a' && c < task_letter(n)),
           "each tick holds a task's letter or Z");
    if (c != 'Z') ++ran[static_cast<std::size_t>(c - 'a')];
  }

  // Per task: releases, jobs by fate, and the job of each instance.
  std::array<long, 26> releases{}, completions{}, failures{}, met{}, missed{},
      pending{}, executed{};
  // The pointers refer into sim.jobs, which stays unchanged here. Instance i of a task sits at
  // index i - 1, and the event checks rely on that.
  std::vector<std::vector<const job*>> jobs_of(n);
  long lost_jobs = 0;
  for (const job& j : sim.jobs) {
    auto k = static_cast<std::size_t>(j.task - 'a');
    // A letter below 'a' wraps to a huge index, so this one comparison covers both ends of the
    // range.
    expect(k < n, "a job belongs to a task of the set");
    jobs_of[k].push_back(&j);
    // The job is already in the list, so a task's first job must carry 1, its second 2. Jobs of
    // different tasks may interleave, but those of one task must come in instance order.
    expect(j.instance == static_cast<int>(jobs_of[k].size()),
           "instances count up from 1");
    expect(j.executed <= set.tasks[k].exec_time,
           "a job runs at most its execution time");
    executed[k] += j.executed;
    // Counted apart from the outcome below; a negative lost_at marks a job that was never lost.
    if (j.lost_at >= 0) ++lost_jobs;
    switch (j.outcome) {
      case job_outcome::met:
        ++met[k];
        expect(j.executed == set.tasks[k].exec_time && j.finish <= j.deadline,
               "a met job ran to its end by its deadline");
        break;
      case job_outcome::missed:
        ++missed[k];
        break;
      case job_outcome::pending:
        ++pending[k];
        break;
    }
  }
  for (const run_event& e : sim.events) {
    auto k = static_cast<std::size_t>(e.task - 'a');
    // The order of the tests matters: the letter is proved valid before jobs_of is indexed, and
    // the instance is at least 1 before 1 is taken from it below.
    expect(k < n && e.instance >= 1 &&
               static_cast<std::size_t>(e.instance) <= jobs_of[k].size(),
           "an event names a job");
    const job& j = *jobs_of[k][static_cast<std::size_t>(e.instance - 1)];
    switch (e.kind) {
      case event_kind::release:
        ++releases[k];
        expect(e.tick == j.release, "a release at the job's release");
        break;
      case event_kind::completion:
        ++completions[k];
        expect(j.outcome == job_outcome::met, "a completed job is met");
        break;
      case event_kind::failure:
        ++failures[k];
        expect(e.tick == j.deadline && e.deadline == j.deadline,
               "a deadline failure at the instance's deadline");
        expect(j.outcome == job_outcome::missed, "a failed job is missed");
        break;
      case event_kind::lost:
        expect(e.tick == j.lost_at && e.deadline == j.deadline,
               "a lost line at the job's lost tick");
        break;
    }
  }
  long failure_total = 0;
  for (std::size_t k = 0; k < n; ++k) {
    expect(releases[k] == static_cast<long>(jobs_of[k].size()),
           "one job per release");
    // Failures come from the events, met and pending from the jobs' outcomes, so the two records
    // must agree: 5 releases may be 3 met, 1 failed and 1 pending.
    expect(releases[k] == met[k] + failures[k] + pending[k],
           "releases = completions + failures + pending");
    // With 4 met jobs, 3 or 4 completion events pass and 2 do not.
    expect(completions[k] == met[k] || completions[k] + 1 == met[k],
           "every met job but one ending at the last tick has its completion");
    expect(failures[k] == missed[k], "one failure per missed job");
    expect(ran[k] == executed[k],
           "the timeline's ticks per task are the jobs' ticks");
    failure_total += failures[k];
  }
  expect(failure_total == sim.failures && lost_jobs == sim.lost,
         "the counts match the jobs");
}

/// Checks a completed run's printed report against the result.
inline void check_report(const std::string& out, const task_set& set,
                         const run_result& sim, const policy_row& policy) {
  std::string marker =
      "\nTIMELINE: [" + std::string(policy.display_name) + "]\n";
  std::size_t at = out.find(marker);
  expect(at != std::string::npos, "a completed run prints its timeline");
  // The comparison runs to the end of the output, so nothing may follow the last name.
  expect(
      out.compare(at, std::string::npos, expected_tail(set, sim, policy)) == 0,
      "the timeline, switches and names match the result");
  std::string before = " schedulable under " + std::string(policy.short_name) +
                       "\n\n" + expected_clock_lines(set, sim);
  // The size test keeps the subtraction from wrapping. The text must end exactly at the marker, so
  // no stray line can stand between the heading, the clock lines and the timeline.
  expect(at >= before.size() &&
             out.compare(at - before.size(), before.size(), before) == 0,
         "the failure and lost lines match the result");
}

/// The whole-run target: one input, every property.
inline void check_whole_run(const uint8_t* data, std::size_t size) {
  static memory_file file;
  // decode_run_input reads the first byte unconditionally, so an empty input has to leave before
  // it.
  if (size == 0) return;
  run_input in = decode_run_input(data, size, file.path());
  // Only the bytes left after decoding go into the file; the option byte and any trailing bytes it
  // announced are already cut off.
  file.assign(in.file, in.file_size);

  // The reader's verdict first, so that sets too large to fuzz are passed
  // over before any run.
  task_set set;
  bool read = true;
  capture read_err;
  // A malformed command line skips the reader, so read stays true and set stays empty; that case
  // must return before either is used below.
  if (in.form != command_form::malformed) {
    std::FILE* err_stream = open_capture(read_err);
    try {
      set = read_task_set(file.path().c_str(), err_stream);
    } catch (const run_exit& e) {
      read = false;
      expect(e.status == -1, "the reader fails with -1");
    }
    // Closed on both paths, since the handler above swallows the exception; closing also flushes
    // the message before it is compared.
    std::fclose(err_stream);
    if (read && !within_fuzz_budget(set)) return;
  }

  captured_program full = run_in_process(in.args, in.answers);
  expect(full.status == 0 || full.status == -1, "the status is 0 or -1");
  expect((full.status == 0) == full.err.empty(),
         "a message exactly when the status is -1");
  expect(!full.refused, "an unlimited output takes everything");

  if (in.output_room != std::numeric_limits<std::size_t>::max()) {
    captured_program cut = run_in_process(in.args, in.answers, in.output_room);
    expect(cut.out ==
               full.out.substr(0, std::min(in.output_room, full.out.size())),
           "what was written before a write error stays written");
    // Output that fills the room exactly still counts as fitting.
    if (full.out.size() <= in.output_room) {
      expect(cut.status == full.status && cut.err == full.err,
             "a limit that is not reached changes nothing");
    } else {
      expect(cut.status == -1, "a write error is never a success");
      // A run that fails by itself keeps its own message even when its output was cut; only an
      // otherwise good run reports the write error.
      expect(cut.err == (full.status == 0
                             ? std::string("Write error on standard output\n")
                             : full.err),
             "a write error is reported, or the run's own error");
    }
  }
  // Tested only after the limited run, so faulty command lines go through the write-error checks
  // too.
  if (in.form == command_form::malformed) {
    expect(full.status == -1, "a faulty command line fails");
    return;
  }
  if (!read) {
    expect(full.status == -1 && full.err == read_err.text,
           "the reader and the run refuse alike");
    return;
  }
  expect(read_err.text.empty(), "the reader is silent on a good set");

  // in.policy is lower case even when the command line used the upper-case option, so both
  // spellings are held to the same result.
  run_result sim = simulate(set, in.policy, {true, true, true, nullptr});
  check_result(set, sim);
  const policy_row& policy = *find_policy(in.policy);
  expect(full.status == 0, "a good set runs to its end");
  const std::string question = "\nContinue anyway? (y/[N]) ";
  // A declined question still ends with status 0, so only the output tells it apart: the question
  // is then the last thing written. The size test guards the subtraction.
  bool refused_at_question = full.out.size() >= question.size() &&
                             full.out.compare(full.out.size() - question.size(),
                                              question.size(), question) == 0;
  if (refused_at_question) {
    // No timeline follows a declined question, so the report check is skipped.
    expect(
        policy.has_critical_set && !sim.rejected.empty(),
        "only a policy with a critical set asks, and only for a HIGH task that does not fit");
    return;
  }
  check_report(full.out, set, sim, policy);
}

}  // namespace tickplan::testing

#endif  // TICKPLAN_TESTS_FUZZ_RUN_ORACLE_H_
