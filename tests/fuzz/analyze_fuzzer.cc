// tickplan-analyze in this process on arbitrary files. The first byte asks
// for --json (bit 0), puts the option before the file name (bit 1), and
// with bit 6 makes standard output fail after 16 times the last byte; the
// rest is the task-set file. The program must refuse exactly the files the
// reader refuses, with the reader's message and nothing on standard
// output; its JSON must parse; and what it predicts must be what the
// simulation does: the first Deadline Failure under RM and EDF (the tick,
// and under RM the tasks of its lines), no failure for a set it finds
// schedulable (under RM, EDF and LLF), and MUF's critical set.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "analysis/analysis.h"
#include "analyze/program.h"
#include "cli/command_line.h"
#include "driver/simulate.h"
#include "fuzz_input.h"
#include "taskset/fail.h"
#include "taskset/loader.h"

namespace {

using namespace tickplan;
using tickplan::testing::capture;
using tickplan::testing::expect;
using tickplan::testing::open_capture;

constexpr uint8_t JSON_BIT = 0x01;
constexpr uint8_t OPTION_FIRST_BIT = 0x02;
constexpr uint8_t LIMIT_BIT = 0x40;

using program_result = tickplan::testing::captured_program;

program_result run_analyze(std::vector<std::string> args, std::size_t room) {
  return tickplan::testing::run_capturing("tickplan-analyze", std::move(args),
                                          room, analyze_program);
}

// The first tick with Deadline Failure lines and the letters of those
// lines, in their order; none when the run has no failure.
std::optional<failure_point> first_failure(const run_result& sim) {
  std::optional<failure_point> point;
  for (const run_event& e : sim.events) {
    if (e.kind != event_kind::failure) continue;
    if (point && point->tick != e.tick) break;
    if (!point) point = failure_point{e.tick, ""};
    point->tasks += e.task;
  }
  return point;
}

// The analysis against the simulation of the same set.
void check_predictions(const task_set& set, const set_analysis& a) {
  sim_options quiet{false, false, false, nullptr};
  run_result rm = simulate(set, 'r', quiet);
  std::optional<failure_point> rm_first = first_failure(rm);
  expect(rm_first.has_value() == a.rm.first_failure.has_value(),
         "a first RM failure exactly when the analysis predicts one");
  if (rm_first) {
    expect(rm_first->tick == a.rm.first_failure->tick,
           "the first RM failure's tick");
    expect(rm_first->tasks == a.rm.first_failure->tasks,
           "the tasks of the first RM failure");
  }
  expect(!a.rm.schedulable || rm.failures == 0,
         "no RM failure in a set found schedulable");

  run_result edf = simulate(set, 'e', quiet);
  std::optional<failure_point> edf_first = first_failure(edf);
  expect(edf_first.has_value() == a.edf.first_failure.has_value(),
         "a first EDF failure exactly when the analysis predicts one");
  if (edf_first)
    expect(edf_first->tick == *a.edf.first_failure,
           "the first EDF failure's tick");
  expect(!a.edf.schedulable || edf.failures == 0,
         "no EDF failure in a set found schedulable");

  if (a.llf_schedulable) {
    run_result llf = simulate(set, 'l', quiet);
    expect(llf.failures == 0 && llf.lost == 0,
           "no LLF failure or lost deadline in a set found schedulable");
  }

  if (a.llf.how == decided_by::hyperperiod) {
    expect(a.llf_schedulable == (a.utilisation <= fraction(1)),
           "LLF's run to the hyperperiod agrees with its utilisation");
  }

  run_result muf = simulate(set, 'm', quiet);
  expect(a.muf.verdict.schedulable.value_or(false) == false ||
             (muf.failures == 0 && muf.lost == 0),
         "no MUF failure or lost deadline in a set found schedulable");
  expect(a.muf.verdict.schedulable.value_or(true) == true || muf.failures > 0 ||
             muf.lost > 0 ||
             a.muf.verdict.how != decided_by::failure_up_to_max_time,
         "a MUF failure within MAXTIME when one decided the verdict");
  expect(
      muf.critical_set == a.muf.critical_set && muf.rejected == a.muf.rejected,
      "MUF's critical set as tickplan -m takes it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static tickplan::testing::memory_file file;
  if (size == 0) return 0;
  uint8_t options = data[0];
  std::size_t file_size = size - 1;
  std::size_t room = std::numeric_limits<std::size_t>::max();
  if ((options & LIMIT_BIT) && file_size > 0)
    room = std::size_t{data[file_size--]} * 16;
  file.assign(data + 1, file_size);

  // The reader's verdict first, so that sets too large to fuzz are passed
  // over before any run.
  capture read_err;
  std::FILE* err_stream = open_capture(read_err);
  task_set set;
  bool read = true;
  try {
    set = read_task_set(file.path().c_str(), err_stream);
  } catch (const run_exit&) {
    read = false;
  }
  std::fclose(err_stream);
  if (read && !tickplan::testing::within_fuzz_budget(set)) return 0;

  bool json = options & JSON_BIT;
  std::vector<std::string> args = {file.path()};
  if (json)
    args.insert((options & OPTION_FIRST_BIT) ? args.begin() : args.end(),
                "--json");
  program_result full =
      run_analyze(args, std::numeric_limits<std::size_t>::max());
  expect(full.status == 0 || full.status == -1, "the status is 0 or -1");
  expect((full.status == 0) == full.err.empty(),
         "a message exactly when the status is -1");

  if (room != std::numeric_limits<std::size_t>::max()) {
    program_result cut = run_analyze(args, room);
    expect(cut.out == full.out.substr(0, std::min(room, full.out.size())),
           "what was written before a write error stays written");
    if (full.out.size() <= room) {
      expect(cut.status == full.status && cut.err == full.err,
             "a limit that is not reached changes nothing");
    } else {
      expect(
          cut.status == FAILURE_STATUS &&
              cut.err == "tickplan-analyze: Write error on standard output\n",
          "a write error is reported");
    }
  }

  if (!read) {
    expect(full.status == -1 && full.err == read_err.text && full.out.empty(),
           "a refused file: the reader's message, nothing on standard output");
    return 0;
  }
  expect(full.status == 0 && !full.out.empty(), "an accepted file is analysed");
  if (json) {
    nlohmann::json report = nlohmann::json::parse(full.out, nullptr, false);
    expect(!report.is_discarded(), "the JSON report parses");
    expect(report.value("max_time", -1) == set.max_time &&
               report["tasks"].size() == set.tasks.size(),
           "the JSON report's set");
  }
  check_predictions(set, analyze(set));
  return 0;
}
