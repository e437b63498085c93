#include "sweep/program.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "cli/command_line.h"
#include "cli/memory.h"
#include "cli/named_file.h"
#include "cli/numbers.h"
#include "gen/options.h"
#include "sweep/acceptance.h"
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

// Runs the plan and writes its files into `dir`: per-set.csv always, the
// acceptance files only for the whole sweep. The exit status.
int sweep_into(const sweep_plan& plan, unsigned threads, const std::string& dir, std::FILE* err) {
  if (!make_output_dir(dir, err)) return 1;
  std::string path = (std::filesystem::path(dir) / "per-set.csv").string();
  output_file per_set;
  std::string error;
  if (!per_set.open(path, named_by::program, error)) {
    std::fprintf(err, "tickplan-sweep: cannot write %s: %s\n", path.c_str(),
                 error.c_str());
    return 1;
  }
  std::FILE* file = per_set.stream();
  std::vector<double> points = sweep_points(plan);
  acceptance_tally tally = empty_tally(points);
  uint64_t count = 0;
  std::fprintf(file, "%s\n%s\n", opening_line(plan).c_str(), column_line().c_str());
  progress_bar bar(err, shard_sets(plan, points.size()), is_terminal(err));
  try {
    run_sweep(plan, decide_set, threads, err,
              [&](const set_row& row) {
                std::fprintf(file, "%s\n", row_line(row).c_str());
                count_row(tally, row);
                ++count;
              },
              [&](uint64_t done) { bar.update(done); });
  } catch (const run_exit&) {
    bar.finish(count);
    return FAILURE_STATUS;
  }
  bar.finish(count);
  std::fprintf(file, "%s\n", closing_line(count).c_str());
  if (!per_set.commit(error)) {
    std::fprintf(err, "tickplan-sweep: cannot write %s: %s\n", path.c_str(),
                 error.c_str());
    return 1;
  }
  if (plan.shard.count > 1) return 0;
  return write_acceptance(dir, plan, tally, err) ? 0 : 1;
}

int merge_program(int argc, char** argv, std::FILE* out, std::FILE* err) {
  CLI::App app{"Checks that the directories hold every shard of one sweep, each "
               "complete, and writes the whole sweep's per-set.csv, "
               "acceptance.csv and acceptance.svg.",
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
  if (argc >= 2 && std::strcmp(argv[1], "merge") == 0) return merge_program(argc - 1, argv + 1, out, err);

  CLI::App app{"Measures, for random task sets at each utilisation point, the "
               "share that each schedulability test accepts and each policy "
               "schedules in simulation. Or: tickplan-sweep merge [--out DIR] DIR...",
               PROGRAM};
  set_up_command_line(app, reads_task_sets::no, "");
  sweep_plan plan;
  sweep_flags flags;
  add_plan_options(app, plan, flags);
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::string out_dir = ".";
  add_whole_option(app, "--threads", threads, 1u, 1024u,
                   "threads to use (default: one per core)");
  add_name_option(app, "--out", out_dir, "a directory name",
                  "where to write per-set.csv, acceptance.csv and "
                  "acceptance.svg (default .)")
      ->type_name("DIR");
  int status = parse_command_line(app, argc, argv, out, err);
  if (status >= 0) return status;
  if (!finish_plan_options(flags, plan, err)) return usage_hint(app, err);
  return sweep_into(plan, threads, out_dir, err);
}

}  // namespace

int sweep_program(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return run_guarded(PROGRAM, out, err,
                     [&] { return sweep_run(argc, argv, out, err); });
}

}  // namespace tickplan
