#include "sweep/program.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <thread>

#include "cli/command_line.h"
#include "cli/memory.h"
#include "cli/named_file.h"
#include "cli/numbers.h"
#include "gen/options.h"
#include "sweep/acceptance.h"
#include "sweep/digest.h"
#include "sweep/journal.h"
#include "sweep/merge.h"
#include "sweep/options.h"
#include "sweep/output.h"
#include "sweep/per_set.h"
#include "sweep/progress.h"
#include "sweep/runner.h"
#include "sweep/verdicts.h"
#include "taskset/fail.h"

namespace tickplan {

namespace {

constexpr const char* PROGRAM = "tickplan-sweep";

// The signal that asked the sweep to stop, or 0; set by the handler.
std::atomic<int> stop_signal{0};
std::atomic<bool> stop_requested{false};

extern "C" void on_stop_signal(int signal_number) {
  stop_signal.store(signal_number);
  stop_requested.store(true);
}

// SIGINT and SIGTERM caught while the sweep runs, so that it stops after
// the sets under way and keeps its journal; the old actions come back at
// the end. Installed before any temporary file, so that these two
// signals are the sweep's to handle, not the temporary files'.
class stop_signals {
 public:
  stop_signals() {
    stop_signal.store(0);
    stop_requested.store(false);
    struct sigaction mine {};
    mine.sa_handler = on_stop_signal;
    sigemptyset(&mine.sa_mask);
    for (int k = 0; k < 2; ++k) {
      sigaction(SIGNALS[k], nullptr, &old_[k]);
      // A signal the sweep was started ignoring (nohup) stays ignored.
      if (old_[k].sa_handler != SIG_IGN) sigaction(SIGNALS[k], &mine, nullptr);
    }
  }
  ~stop_signals() {
    for (int k = 0; k < 2; ++k) sigaction(SIGNALS[k], &old_[k], nullptr);
  }
  stop_signals(const stop_signals&) = delete;
  stop_signals& operator=(const stop_signals&) = delete;

 private:
  static constexpr int SIGNALS[2] = {SIGINT, SIGTERM};
  struct sigaction old_[2]{};
};

// Threads that may be started besides the calling thread, from the
// environment, for tests that cannot lower the system's own limit.
int start_limit() {
  const char* text = std::getenv("TICKPLAN_SWEEP_START_LIMIT");
  if (text == nullptr || *text == '\0') return -1;
  int value = -1;
  auto result = std::from_chars(text, text + std::strlen(text), value);
  return result.ec == std::errc{} && *result.ptr == '\0' && value >= 0 ? value
                                                                       : -1;
}

// Feeds a row line, kept from the journal or new, to the journal, the
// digest and the tally.
struct row_writer {
  line_digest& digest;
  acceptance_tally& tally;
  journal* log;
  uint64_t count = 0;
  void add(const std::string& line, const set_row& row) {
    digest.add_line(line);
    count_row(tally, row);
    if (log != nullptr) log->add(line);
    ++count;
  }
};

// What the simulations decided, for the closing line: "simulations: A
// runs covered their interval with no miss, B missed, C undecided".
std::string runs_text(const simulation_runs& runs) {
  return "simulations: " + std::to_string(runs.covered) +
         " runs covered their interval with no miss, " +
         std::to_string(runs.missed) + " missed, " +
         std::to_string(runs.undecided) + " undecided";
}

// Runs the plan and writes its files into `dir`: per-set.csv always, the
// acceptance files only for the whole sweep, all renamed into place
// together at the end. While it runs only the journal grows, so that a
// sweep killed leaves no temporary file; one killed while it renames its
// files leaves theirs, which the next sweep into `dir` removes. The exit
// status.
int sweep_into(const sweep_plan& plan, const sweep_control& asked, bool resume,
               const std::string& dir, std::FILE* err) {
  stop_signals signals;
  if (!make_output_dir(dir, err)) return 1;
  dir_lock lock;
  if (!lock.take(dir, err)) return 1;
  remove_killed_outputs(dir);
  std::string opening = opening_line(plan);
  std::vector<std::string> kept;
  if (resume && !journal::read(dir, journal_opening(plan), plan, kept, err))
    return 2;
  journal log;
  if (!log.start(dir, journal_opening(plan), kept, err)) return 1;

  acceptance_tally tally = empty_tally(plan);
  line_digest digest;
  digest.add_line(opening);
  digest.add_line(column_line());
  row_writer writer{digest, tally, nullptr};
  for (uint64_t k = 0; k < kept.size(); ++k) {
    set_row row = *parse_row_line(kept[k]);
    row.point = (plan.shard.index + k * plan.shard.count) / plan.sets;
    writer.add(kept[k], row);
  }
  kept.clear();
  writer.log = &log;
  uint64_t total = shard_sets(plan, sweep_points(plan).size());
  sweep_control control = asked;
  control.start = writer.count;
  control.stop = &stop_requested;
  progress_bar bar(err, total, is_terminal(err));
  bool whole = false;
  try {
    whole = run_sweep(
        plan, decide_set, control, err,
        [&](const set_row& row) { writer.add(row_line(row), row); },
        [&](uint64_t done) { bar.update(done); });
  } catch (const sweep_fault& fault) {
    bar.finish(writer.count);
    log.flush();
    std::string message = fault.message;
    if (message.rfind("tickplan-sweep: ", 0) != 0)
      message = "tickplan-sweep: " + message;
    std::fputs(message.c_str(), err);
    return fault.status == 2 ? 2 : 1;
  }
  bar.finish(writer.count);
  if (!whole) {
    log.flush();
    int signal_number = stop_signal.load();
    std::fprintf(
        err,
        "tickplan-sweep: stopped by %s after %llu of %llu sets; run the same command with --resume to go on from there\n",
        signal_number == SIGINT ? "SIGINT" : "SIGTERM",
        static_cast<unsigned long long>(writer.count),
        static_cast<unsigned long long>(total));
    return 128 + signal_number;
  }
  if (!log.flush()) {
    std::fprintf(err, "tickplan-sweep: cannot write %s: %s\n",
                 log.path().c_str(), std::strerror(errno));
    return 1;
  }
  std::vector<output_file> files;
  if (!open_output(dir, "per-set.csv", LOCKED_TEMP_NAME, files, err)) return 1;
  std::FILE* rows = files[0].stream();
  std::fprintf(rows, "%s\n%s\n", opening.c_str(), column_line().c_str());
  bool copied = log.copy_rows(rows);
  std::fprintf(rows, "%s\n", closing_line(writer.count, digest.hex()).c_str());
  if (!copied) {
    std::fprintf(err, "tickplan-sweep: cannot read back %s: %s\n",
                 log.path().c_str(), std::strerror(errno));
    return 1;
  }
  if (plan.shard.count == 1 &&
      !add_acceptance(dir, plan, tally, LOCKED_TEMP_NAME, files, err))
    return 1;
  if (!commit_outputs(files, err)) return 1;
  if (plan.shard.count > 1 && !remove_whole_sweep_files(dir, err)) return 1;
  log.remove();
  bar.summary(writer.count, runs_text(count_simulation_runs(tally)),
              output_names(files));
  return 0;
}

int merge_program(int argc, char** argv, std::FILE* out, std::FILE* err) {
  CLI::App app{
      "Checks that the directories hold every shard of one sweep, each complete, and writes the whole sweep's per-set.csv, acceptance.csv and acceptance.svg.",
      "tickplan-sweep merge"};
  std::vector<std::string> dirs;
  std::string out_dir = ".";
  set_up_command_line(app, reads_task_sets::no, "");
  app.add_option("DIR", dirs, "the shards' output directories")
      ->required()
      ->type_name("DIR");
  add_name_option(app, "--out", out_dir, "a directory name",
                  "where to write the results (default .)")
      ->type_name("DIR");
  int status = parse_command_line(app, argc, argv, out, err);
  if (status >= 0) return status;
  return merge_shards(dirs, out_dir, err);
}

// The whole run of tickplan-sweep or its merge; its exit status.
int sweep_run(int argc, char** argv, std::FILE* out, std::FILE* err) {
  if (argc >= 2 && std::strcmp(argv[1], "merge") == 0)
    return merge_program(argc - 1, argv + 1, out, err);

  CLI::App app{
      "Measures, for random task sets at each utilisation point, the share that each schedulability test accepts and each policy schedules in simulation. Or: tickplan-sweep merge [--out DIR] DIR...",
      PROGRAM};
  set_up_command_line(app, reads_task_sets::no, "");
  sweep_plan plan;
  sweep_flags flags;
  add_plan_options(app, plan, flags);
  sweep_control control;
  control.threads = std::max(1u, std::thread::hardware_concurrency());
  control.start_limit = start_limit();
  bool resume = false;
  std::string out_dir = ".";
  add_whole_option(app, "--threads", control.threads, 1u, 1024u,
                   "threads to use (default: one per core)");
  add_name_option(
      app, "--out", out_dir, "a directory name",
      "where to write per-set.csv, acceptance.csv, weighted.csv and acceptance.svg (default .)")
      ->type_name("DIR");
  app.add_flag(
      "--resume", resume,
      "go on from the journal that an interrupted sweep with the same options left in --out");
  int status = parse_command_line(app, argc, argv, out, err);
  if (status >= 0) return status;
  if (!finish_plan_options(flags, plan, err)) return usage_hint(app, err);
  return sweep_into(plan, control, resume, out_dir, err);
}

}  // namespace

int sweep_program(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return run_guarded(PROGRAM, out, err,
                     [&] { return sweep_run(argc, argv, out, err); });
}

}  // namespace tickplan
