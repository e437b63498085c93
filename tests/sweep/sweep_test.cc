// The sweep's machinery and its results: rows that do not depend on the
// number of threads, faults carried out of the workers, shards that merge
// into the whole, and the invariants and curve shapes of a real sweep.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../support/harness.h"
#include "analysis/analysis.h"
#include "driver/simulate.h"
#include "numtext/numtext.h"
#include "sweep/acceptance.h"
#include "sweep/chart.h"
#include "sweep/intervals.h"
#include "sweep/per_set.h"
#include "sweep/program.h"
#include "sweep/progress.h"
#include "sweep/runner.h"
#include "taskset/fail.h"

namespace tickplan {
namespace {

// A stand-in for the real tests: verdicts from the set's own numbers, after
// busy work whose length varies from set to set, so that threads finish
// their sets out of order.
set_verdict stand_in(const task_set& set) {
  uint64_t h = 1469598103934665603ULL;
  for (const task_entry& t : set.tasks)
    h = (h ^ static_cast<uint64_t>(t.period * 40000 + t.exec_time)) *
        1099511628211ULL;
  volatile uint64_t spin = 0;
  for (uint64_t k = 0; k < (h % 64) * 2000; ++k) spin = spin + k;
  set_verdict v;
  v.utilisation = std::to_string(h % 1000) + "/1000";
  v.utilisation_decimal = std::to_string(set.max_time);
  v.covers_hyperperiod = h % 3 == 0;
  for (std::size_t k = 0; k < TEST_COUNT; ++k) v.accepted[k] = (h >> k) & 1;
  return v;
}

// Fails on one set through the fail path, as a refused set would.
set_verdict fails_on_one(const task_set& set) {
  if (set.tasks[0].period == 97) fail("refused: %s\n", set.name.c_str());
  return stand_in(set);
}

sweep_plan small_plan(int n, double from, double to, double step,
                      uint64_t sets) {
  sweep_plan plan;
  plan.shape.n = n;
  plan.from = from;
  plan.to = to;
  plan.step = step;
  plan.sets = sets;
  plan.seed = 5;
  return plan;
}

std::vector<std::string> row_lines(const sweep_plan& plan, set_decider decide,
                                   unsigned threads) {
  std::vector<std::string> lines;
  run_sweep(plan, decide, {.threads = threads}, stderr,
            [&](const set_row& row) { lines.push_back(row_line(row)); });
  return lines;
}

TEST(SweepRunnerTest, RowsComeInOneOrderWhateverTheThreads) {
  sweep_plan plan = small_plan(6, 0.2, 1.0, 0.2, 700);
  std::vector<std::string> one = row_lines(plan, stand_in, 1);
  ASSERT_EQ(one.size(), 5u * 700);
  for (unsigned threads : {2u, 7u, 16u})
    EXPECT_EQ(row_lines(plan, stand_in, threads), one) << threads << " threads";
}

// The set's name, MAXTIME and each task's period and execution time.
std::string set_summary(const task_set& set) {
  std::string text = set.name + " " + std::to_string(set.max_time);
  for (const task_entry& t : set.tasks)
    text += " " + std::to_string(t.period) + "/" + std::to_string(t.exec_time);
  return text;
}

// Over points given in any order, the rows and the sets kept with them
// are the same on any number of threads, each set the one its row's
// options make alone.
TEST(SweepRunnerTest, SetsKeptOverGivenPointsAreTheRowsOwn) {
  sweep_plan plan = small_plan(5, 0.1, 0.1, 0.1, 300);
  std::vector<double> points = {0.9, 0.3, 0.65};
  auto made = [&](unsigned threads) {
    std::vector<std::string> lines;
    run_sweep_over(plan, points, true, stand_in, {.threads = threads}, stderr,
                   [&](const set_row& row, task_set* set) {
                     EXPECT_EQ(row.utilisation, points[row.point]);
                     gen_outcome alone = generate_set(
                         sweep_set_options(plan, row.utilisation, row.index));
                     EXPECT_EQ(set_summary(*set), set_summary(alone.made.set));
                     lines.push_back(row_line(row) + " " + set_summary(*set));
                   });
    return lines;
  };
  std::vector<std::string> one = made(1);
  ASSERT_EQ(one.size(), 3u * 300);
  EXPECT_EQ(made(6), one);
}

// The shards of 3 together hold every set once, each in its place.
TEST(SweepRunnerTest, ShardsPartitionTheSweep) {
  sweep_plan plan = small_plan(4, 0.5, 1.0, 0.25, 11);
  std::vector<std::string> whole = row_lines(plan, stand_in, 3);
  std::vector<std::string> joined(whole.size());
  for (uint64_t i = 0; i < 3; ++i) {
    plan.shard = {i, 3};
    std::vector<std::string> part = row_lines(plan, stand_in, 2);
    EXPECT_EQ(part.size(), shard_sets(plan, 3));
    for (std::size_t k = 0; k < part.size(); ++k) joined[i + 3 * k] = part[k];
  }
  EXPECT_EQ(joined, whole);
}

TEST(SweepRunnerTest, AFaultOnAWorkerStopsTheSweepAndIsThrownAgain) {
  sweep_plan plan = small_plan(1, 0.1, 1.0, 0.1, 400);
  plan.shape.periods = {90, 100};
  testing::capture err_text;
  std::FILE* err = testing::open_capture(err_text);
  std::size_t rows = 0;
  std::string message;
  try {
    run_sweep(plan, fails_on_one, {.threads = 8}, err,
              [&](const set_row&) { ++rows; });
  } catch (const sweep_fault& fault) {
    message = fault.message;
  }
  std::fclose(err);
  // The message of the first fault only, for the caller to print once.
  EXPECT_EQ(message.rfind("refused: n1 U0.1 ", 0), 0u) << message;
  EXPECT_EQ(message.find("refused", 1), std::string::npos) << message;
  EXPECT_EQ(err_text.text, "");
  EXPECT_LT(rows, 4000u);
}

// A real sweep, small: for every set the implications between the tests,
// and the simulations' first Deadline Failure where the analysis puts it.
TEST(SweepResultsTest, TestsImplyEachOtherAndSimulationsMeetThePrediction) {
  sweep_plan plan = small_plan(5, 0.6, 1.2, 0.15, 25);
  plan.shape.periods = {4, 120};
  std::vector<double> points = sweep_points(plan);
  uint64_t covering = 0, undecided = 0;
  unsigned threads = std::max(2u, std::thread::hardware_concurrency());
  const sim_options quiet{
      .timeline = false, .jobs = false, .all_events = false};
  run_sweep(
      plan, decide_set, {.threads = threads}, stderr, [&](const set_row& row) {
        const auto& a = row.verdict.accepted;
        const auto& u = row.verdict.undecided;
        SCOPED_TRACE(row_line(row));
        for (std::size_t k = 0; k < FIRST_SIMULATION; ++k) EXPECT_FALSE(u[k]);
        for (std::size_t k = 0; k < TEST_COUNT; ++k) {
          EXPECT_FALSE(u[k] && a[k]) << TEST_NAMES[k];
          undecided += u[k];
        }
        EXPECT_LE(a[0], a[1]) << "ll without hyperbolic";
        EXPECT_LE(a[1], a[2]) << "hyperbolic without rm-exact";
        EXPECT_LE(a[2], a[3]) << "rm-exact without edf-exact";
        if (!u[6]) {
          EXPECT_LE(a[3], a[6]) << "edf-exact without sim-llf";
        }
        EXPECT_LE(a[7], a[8]) << "sim-muf without muf-critical";
        // A decided simulation agrees with the exact test of its policy:
        // RM over its longest period, EDF over its busy period.
        if (!u[4]) {
          EXPECT_EQ(a[4], a[2]) << "sim-rm and rm-exact";
        }
        if (!u[5]) {
          EXPECT_EQ(a[5], a[3]) << "sim-edf and edf-exact";
        }
        if (row.verdict.covers_hyperperiod) {
          // A run through the whole hyperperiod decides every simulation.
          for (std::size_t k = FIRST_SIMULATION; k < TEST_COUNT; ++k)
            EXPECT_FALSE(u[k]) << TEST_NAMES[k];
          EXPECT_EQ(a[6], a[3]) << "sim-llf and edf-exact";
          ++covering;
        }

        task_set set =
            generate_set(sweep_set_options(plan, row.utilisation, row.index))
                .made.set;
        set_analysis predicted = analyze(set);
        run_result rm = simulate(set, 'r', quiet);
        run_result edf = simulate(set, 'e', quiet);
        // Accepted or undecided, the run saw no failure up to MAXTIME.
        EXPECT_EQ(a[4] || u[4], !predicted.rm.first_failure);
        EXPECT_EQ(a[5] || u[5], !predicted.edf.first_failure);
        // Undecided runs are those whose MAXTIME falls short: RM's
        // longest period is within it for these periods, EDF's busy
        // period is not when it ends past MAXTIME.
        EXPECT_FALSE(u[4]);
        EXPECT_EQ(u[5], !predicted.edf.first_failure &&
                            !row.verdict.covers_hyperperiod &&
                            !busy_period_end(set, set.max_time));
        if (predicted.rm.first_failure) {
          ASSERT_FALSE(rm.events.empty());
          std::string letters;
          for (const run_event& e : rm.events) {
            if (e.kind == event_kind::failure &&
                e.tick == rm.events.front().tick)
              letters += e.task;
          }
          EXPECT_EQ(rm.events.front().tick, predicted.rm.first_failure->tick);
          EXPECT_EQ(letters, predicted.rm.first_failure->tasks);
        }
        if (predicted.edf.first_failure) {
          ASSERT_FALSE(edf.events.empty());
          EXPECT_EQ(edf.events.front().tick, *predicted.edf.first_failure);
        }
      });
  EXPECT_GT(covering, 20u);
  EXPECT_GT(undecided, 20u);
}

// The first busy period by hand: (1, 4) and (2, 6) idle at 3; (2, 4) and
// (3, 6), of utilisation 1, go 5, 7, 10, 12 and idle first at H = 12;
// (3, 4) and (3, 6) never idle. And what each reach decides.
TEST(SweepIntervalsTest, BusyPeriodsAndWhatARunDecides) {
  auto set_of = [](std::vector<std::pair<int16_t, int16_t>> tasks, int max) {
    task_set set;
    set.max_time = static_cast<int16_t>(max);
    for (auto [c, t] : tasks) set.tasks.push_back({"x", false, t, c});
    return set;
  };
  EXPECT_EQ(busy_period_end(set_of({{1, 4}, {2, 6}}, 100), 100), 3);
  EXPECT_EQ(busy_period_end(set_of({{2, 4}, {3, 6}}, 100), 12), 12);
  EXPECT_EQ(busy_period_end(set_of({{2, 4}, {3, 6}}, 100), 11), std::nullopt);
  EXPECT_EQ(busy_period_end(set_of({{3, 4}, {3, 6}}, 100), 32767),
            std::nullopt);
  // MAXTIME 8: past the longest period, short of H = 12 and of the busy
  // period of the second set.
  run_reach short_run = reach_of(set_of({{2, 4}, {3, 6}}, 8), false);
  EXPECT_TRUE(short_run.longest_period);
  EXPECT_FALSE(short_run.busy_period);
  EXPECT_TRUE(decides(short_run, decisive_run_of('r')));
  EXPECT_FALSE(decides(short_run, decisive_run_of('e')));
  EXPECT_FALSE(decides(short_run, decisive_run_of('l')));
  EXPECT_TRUE(decides(reach_of(set_of({{1, 4}, {2, 6}}, 5), false),
                      decisive_run_of('e')));
  EXPECT_FALSE(decides(reach_of(set_of({{1, 4}, {2, 6}}, 5), false),
                       decisive_run_of('r')));
  for (char policy : {'r', 'e', 'l', 'm'})
    EXPECT_TRUE(decides(reach_of(set_of({{3, 4}, {3, 6}}, 12), true),
                        decisive_run_of(policy)));
}

// With --hyperperiod every run covers its hyperperiod and every
// simulation decides; without it, over the same kind of periods, the
// runs that saw no fault and fell short of their interval are counted
// undecided, point by point, and the ratio leaves them out.
TEST(SweepResultsTest, UndecidedSimulationsWithAndWithoutAHyperperiod) {
  for (bool with_hyperperiod : {true, false}) {
    SCOPED_TRACE(with_hyperperiod ? "--hyperperiod 2520" : "no hyperperiod");
    sweep_plan plan = small_plan(6, 0.5, 1.1, 0.3, 30);
    plan.shape.periods = {10, 1000};
    if (with_hyperperiod) plan.shape.hyperperiod = 2520;
    acceptance_tally tally = empty_tally(plan);
    std::vector<std::array<uint64_t, TEST_COUNT>> short_runs(3);
    run_sweep(
        plan, decide_set, {.threads = 4}, stderr, [&](const set_row& row) {
          count_row(tally, row);
          task_set set =
              generate_set(sweep_set_options(plan, row.utilisation, row.index))
                  .made.set;
          run_reach reach = reach_of(set, row.verdict.covers_hyperperiod);
          EXPECT_EQ(reach.hyperperiod, with_hyperperiod);
          for (std::size_t k = 0; k < POLICY_COUNT; ++k) {
            run_result whole = simulate(
                set, POLICIES[k].letter,
                {.timeline = false, .jobs = false, .all_events = false});
            bool clean = whole.failures == 0 && whole.lost == 0;
            short_runs[row.point][FIRST_SIMULATION + k] +=
                clean && !decides(reach, decisive_run_of(POLICIES[k].letter));
          }
        });
    uint64_t undecided = 0;
    for (std::size_t p = 0; p < 3; ++p) {
      for (std::size_t k = FIRST_SIMULATION; k < FIRST_CRITICAL; ++k)
        EXPECT_EQ(tally.undecided[p][k], short_runs[p][k]) << TEST_NAMES[k];
      for (std::size_t k = 0; k < TEST_COUNT; ++k)
        undecided += tally.undecided[p][k];
    }
    std::string csv = acceptance_csv(tally);
    std::string header = csv.substr(0, csv.find('\n'));
    EXPECT_EQ(header.substr(header.find(",redrawn")), ",redrawn,undecided");
    if (with_hyperperiod) {
      EXPECT_EQ(undecided, 0u);
    } else {
      // sim-llf at point 0.5: no set fails, and none covers H.
      EXPECT_EQ(tally.undecided[0][FIRST_SIMULATION + 2], 30u);
      EXPECT_NE(csv.find("\n0.5,sim-llf,0,30,,0,"), std::string::npos) << csv;
    }
  }
}

// The stopping runs that the sweep makes end at the first fault that
// decides them, with the same verdict as a whole run.
TEST(SweepResultsTest, StoppingRunsEndAtTheirFirstFault) {
  // Periods 2 and 4, executions 1 and 3: two failures at tick 4.
  task_set set;
  set.name = "two at 4";
  set.max_time = 40;
  set.tasks = {{"a", true, 2, 1}, {"b", false, 4, 3}};
  for (char policy : {'r', 'e', 'l', 'm'}) {
    SCOPED_TRACE(policy);
    run_result whole = simulate(
        set, policy, {.timeline = false, .jobs = false, .all_events = false});
    run_result stopped = simulate(set, policy,
                                  {.timeline = false,
                                   .jobs = false,
                                   .all_events = false,
                                   .stop = sim_stop::first_fault});
    ASSERT_GT(whole.failures + whole.lost, 0);
    ASSERT_FALSE(stopped.events.empty());
    EXPECT_EQ(stopped.stopped_at, stopped.events.front().tick);
    EXPECT_EQ(stopped.events.front().tick, whole.events.front().tick);
    EXPECT_LT(stopped.failures + stopped.lost, whole.failures + whole.lost);
  }
  // Its hyperperiod is 4: a run to tick 3 sees no fault, and covers less.
  const sim_options counts{
      .timeline = false, .jobs = false, .all_events = false};
  set.max_time = 3;
  EXPECT_FALSE(analyze(set).covers_hyperperiod);
  EXPECT_EQ(simulate(set, 'e', counts).failures, 0);
  set.max_time = 4;
  EXPECT_TRUE(analyze(set).covers_hyperperiod);
  EXPECT_GT(simulate(set, 'e', counts).failures, 0);
}

// The curves over a sweep: edf-exact accepts exactly the sets whose exact
// utilisation is at most 1, so it is 1 where every set's is and 0 where
// none is; rm-exact lies on or above hyperbolic, and that on or above ll.
TEST(SweepResultsTest, CurvesHaveTheirKnownShapes) {
  sweep_plan plan = small_plan(4, 0.2, 1.6, 0.2, 40);
  std::vector<double> points = sweep_points(plan);
  acceptance_tally tally = empty_tally(plan);
  std::vector<uint64_t> at_most_one(points.size()), above_one(points.size());
  run_sweep(plan, decide_set,
            {.threads = std::max(2u, std::thread::hardware_concurrency())},
            stderr, [&](const set_row& row) {
              count_row(tally, row);
              const std::string& u = row.verdict.utilisation;
              bool fits = std::stoull(u.substr(0, u.find('/'))) <=
                          std::stoull(u.substr(u.find('/') + 1));
              (fits ? at_most_one : above_one)[row.point] += 1;
            });
  for (std::size_t p = 0; p < points.size(); ++p) {
    SCOPED_TRACE("point " + shortest_text(points[p]));
    const auto& a = tally.accepted[p];
    EXPECT_GE(a[2], a[1]);
    EXPECT_GE(a[1], a[0]);
    EXPECT_EQ(a[3], at_most_one[p]);
    if (above_one[p] == 0) {
      EXPECT_EQ(a[3], tally.total[p]);
    }
    if (at_most_one[p] == 0) {
      EXPECT_EQ(a[3], 0u);
    }
  }
  EXPECT_EQ(tally.accepted[0][3], tally.total[0]);  // 0.2: every set fits
  EXPECT_EQ(tally.accepted.back()[3], 0u);          // 1.6: none does
}

// In-process runs of the program, in a fresh directory.
class SweepProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tickplan-sweep-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string at(const std::string& name) const {
    return (dir_ / name).string();
  }

  int run(const std::vector<std::string>& args) {
    testing::captured_program run =
        testing::run_capturing("tickplan-sweep", args, SIZE_MAX, sweep_program);
    err_ = run.err;
    return run.status;
  }

  // The sweep whole into "whole", and as `shards` shards into "s0", ...
  void sweep(int shards, const std::string& seed = "9") {
    std::vector<std::string> base = base_options(seed);
    std::vector<std::string> whole = base;
    whole.insert(whole.end(), {"--out", at("whole")});
    ASSERT_EQ(run(whole), 0) << err_;
    for (int i = 0; i < shards; ++i) {
      std::vector<std::string> part = base;
      part.insert(part.end(),
                  {"--shard", std::to_string(i) + "/" + std::to_string(shards),
                   "--out", at("s" + std::to_string(i))});
      ASSERT_EQ(run(part), 0) << err_;
    }
  }

  static std::vector<std::string> base_options(const std::string& seed = "9") {
    return {"-n",  "3",      "--from", "0.5",    "--to", "1.1",       "--step",
            "0.3", "--sets", "7",      "--seed", seed,   "--threads", "3"};
  }

  std::filesystem::path dir_;
  std::string err_;
};

// A point out of reach is refused before any set is made, whichever end
// of the sweep it lies at: no file is written, and the message names the
// point and the limit.
TEST_F(SweepProgramTest, PointsOutOfReachAreRefusedBeforeAnyWork) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
      {{"-n", "2", "--from", "1.5", "--to", "2", "--step", "0.5"},
       "point 2 with 2 tasks is out of reach: UUniFast-Discard finds shares of at most 1 each only up to 1.998"},
      {{"-n", "24", "--from", "0.05", "--to", "0.3", "--periods", "10:1000"},
       "point 0.05 with 24 tasks is out of reach within --tolerance 0.005"},
      {{"-n", "4", "--from", "0.5", "--to", "0.6", "--hyperperiod", "30",
        "--periods", "25:30", "--tolerance", "0.001"},
       "point 0.55 with 4 tasks is out of reach within --tolerance 0.001: only 0 of 4096 trial draws came within it from the 1 divisor of --hyperperiod 30"},
  };
  for (const auto& [args, says] : table) {
    std::vector<std::string> line = args;
    line.insert(line.end(), {"--out", at("refused")});
    EXPECT_EQ(run(line), 2);
    EXPECT_EQ(err_.rfind("tickplan-sweep: " + says, 0), 0u) << err_;
    EXPECT_FALSE(std::filesystem::exists(at("refused/per-set.csv")));
  }
}

TEST_F(SweepProgramTest, MergedShardsGiveTheWholeSweepsBytes) {
  sweep(4);
  ASSERT_EQ(run({"merge", "--out", at("merged"), at("s2"), at("s0"), at("s3"),
                 at("s1")}),
            0)
      << err_;
  for (const char* name : {"per-set.csv", "acceptance.csv", "acceptance.svg"}) {
    EXPECT_EQ(testing::read_file(at("merged/") + name),
              testing::read_file(at("whole/") + name))
        << name;
  }
  EXPECT_FALSE(std::filesystem::exists(at("s0/acceptance.csv")));
  std::string shard = testing::read_file(at("s1/per-set.csv"));
  EXPECT_NE(shard.find(" --shard 1/4\n"), std::string::npos);
  EXPECT_NE(shard.find("\n# complete: 5 sets, sha256 "), std::string::npos);
}

TEST_F(SweepProgramTest, MergeRefusesShardsThatAreMissingTwiceCutOrForeign) {
  sweep(3, "8");
  std::filesystem::create_directories(at("other"));
  std::filesystem::copy_file(at("s2/per-set.csv"), at("other/per-set.csv"));
  sweep(3);
  std::string s0 = at("s0"), s1 = at("s1"), s2 = at("s2");
  std::filesystem::create_directories(at("cut"));
  std::string text = testing::read_file(s1 + "/per-set.csv");
  testing::write_file(at("cut/per-set.csv"),
                      text.substr(0, text.rfind("# complete")));
  // Shards changed after they were written, each in its own directory.
  auto changed = [&](const std::string& name, const std::string& from,
                     const std::string& to) {
    std::string edited = text;
    std::size_t where = edited.find(from);
    EXPECT_NE(where, std::string::npos) << from;
    if (where != std::string::npos) edited.replace(where, from.size(), to);
    std::filesystem::create_directories(at(name));
    testing::write_file(at(name + "/per-set.csv"), edited);
    return at(name);
  };
  std::string first_row = text.substr(text.find('\n', text.find('\n') + 1) + 1);
  first_row = first_row.substr(0, first_row.find('\n'));
  // The verdict of ll, the first test, after the seventh comma.
  std::string flipped = first_row;
  std::size_t verdict_at = 0;
  for (int k = 0; k < 7; ++k) verdict_at = flipped.find(',', verdict_at) + 1;
  flipped[verdict_at] = flipped[verdict_at] == '1' ? '0' : '1';
  std::string seed_field =
      first_row.substr(first_row.find(',', first_row.find(',') + 1) + 1);
  seed_field = seed_field.substr(0, seed_field.find(','));
  std::string other_seed = std::to_string(std::stoull(seed_field) ^ 1);
  const std::string flag_flipped = changed("flag", first_row, flipped);
  const std::string seed_changed =
      changed("seed", "," + seed_field + ",", "," + other_seed + ",");
  const std::string row_dropped = changed("dropped", first_row + "\n", "");
  const std::string redraws_edited =
      changed("redraws", ",0\n# complete", ",7\n# complete");
  const std::string text_after = changed("after", text, text + "extra\n");
  const std::string cut_mid_row =
      changed("midrow", text,
              text.substr(0, text.find(first_row) + first_row.size() / 2));
  const std::string long_line =
      changed("long", first_row, std::string(100000, '7'));
  std::vector<std::string> huge = base_options();
  huge.insert(huge.end(), {"--shard", "0/1000000000000", "--out", at("huge")});
  ASSERT_EQ(run(huge), 0) << err_;

  struct refusal {
    std::vector<std::string> dirs;
    std::string message;
  };
  const std::vector<refusal> table = {
      {{s0, s2}, "shard 1/3 is missing"},
      {{s0, s1, s1, s2}, "shard 1/3 is given twice"},
      {{s0, at("cut"), s2}, "incomplete: "},
      {{s0, flag_flipped, s2},
       "flag/per-set.csv line 10: the digest of the lines before does not match"},
      {{s0, redraws_edited, s2}, "redraws/per-set.csv line 10: the digest"},
      {{s0, seed_changed, s2},
       "seed/per-set.csv line 3: not the next set of shard 1/3"},
      {{s0, row_dropped, s2},
       "dropped/per-set.csv line 3: not the next set of shard 1/3"},
      {{s0, text_after, s2},
       "after/per-set.csv line 11: text after the closing line"},
      {{s0, cut_mid_row, s2}, "midrow/per-set.csv line 3: not the next set"},
      {{s0, long_line, s2},
       "long/per-set.csv line 3: longer than 4096 characters"},
      {{s0, s1, at("other")}, "come from different sweeps"},
      {{s0, s1, at("whole")}, "come from different sweeps"},
      {{s0, s1, at("nothing")}, "cannot be read"},
      {{at("huge")}, "shard 1/1000000000000 is missing"},
  };
  for (const refusal& r : table) {
    std::vector<std::string> args = {"merge", "--out", at("merged")};
    args.insert(args.end(), r.dirs.begin(), r.dirs.end());
    EXPECT_EQ(run(args), 1) << r.message;
    EXPECT_NE(err_.find(r.message), std::string::npos) << err_;
  }
  EXPECT_FALSE(std::filesystem::exists(at("merged")));

  // Onto one of its own shards, under another name too: refused, the
  // shard as it was.
  for (const std::string& out : {s1, s1 + "/."}) {
    EXPECT_EQ(run({"merge", "--out", out, s0, s1, s2}), 2);
    EXPECT_NE(err_.find("is one of the shards' directories"), std::string::npos)
        << err_;
  }
  EXPECT_EQ(testing::read_file(s1 + "/per-set.csv"), text);
}

// A shard into the folder of a whole sweep leaves no acceptance file of
// that sweep beside its per-set.csv; a whole sweep there again writes
// all four.
TEST_F(SweepProgramTest, AShardReplacesAWholeSweepsFilesAsOneSet) {
  std::vector<std::string> whole = base_options("1");
  whole.insert(whole.end(), {"--out", at("d")});
  ASSERT_EQ(run(whole), 0) << err_;
  const char* acceptance_files[] = {"acceptance.csv", "weighted.csv",
                                    "acceptance.svg"};
  for (const char* name : acceptance_files)
    ASSERT_TRUE(std::filesystem::exists(at(std::string("d/") + name)));
  std::vector<std::string> shard = base_options("9");
  shard.insert(shard.end(), {"--shard", "0/2", "--out", at("d")});
  ASSERT_EQ(run(shard), 0) << err_;
  for (const char* name : acceptance_files)
    EXPECT_FALSE(std::filesystem::exists(at(std::string("d/") + name))) << name;
  std::string rows = testing::read_file(at("d/per-set.csv"));
  EXPECT_NE(rows.find("--seed 9"), std::string::npos);
  EXPECT_NE(rows.find("--shard 0/2"), std::string::npos);
  ASSERT_EQ(run(whole), 0) << err_;
  for (const char* name : acceptance_files)
    EXPECT_TRUE(std::filesystem::exists(at(std::string("d/") + name)));
  // A failing shard run leaves the whole sweep's files as they were.
  std::vector<std::string> refused = base_options("9");
  refused.insert(refused.end(),
                 {"--shard", "0/2", "--to", "9", "--out", at("d")});
  EXPECT_EQ(run(refused), 2);
  for (const char* name : acceptance_files)
    EXPECT_TRUE(std::filesystem::exists(at(std::string("d/") + name)));
}

TEST_F(SweepProgramTest, BadOptionsNameThemselvesWithStatusTwo) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
      {{"--from", "0.1"}, "-n"},
      {{"-n", "4", "--to", "4.5"}, "--to 4.5"},
      {{"-n", "4", "--from", "0"}, "--from 0"},
      {{"-n", "4", "--from", "0.5", "--to", "0.4"}, "--to 0.4"},
      {{"-n", "4", "--step", "-1"}, "--step -1"},
      {{"-n", "4", "--step", "0.0000001"}, "--step"},
      {{"-n", "4", "--sets", "0"}, "--sets"},
      {{"-n", "4", "--shard", "3/3"}, "--shard 3/3"},
      {{"-n", "4", "--shard", "1"}, "--shard 1"},
      {{"-n", "4", "--threads", "0"}, "--threads"},
      {{"-n", "4", "--seed", "-3"}, "--seed -3"},
      {{"merge"}, "missing DIR"},
  };
  for (const auto& [args, name] : table) {
    EXPECT_EQ(run(args), 2) << name;
    EXPECT_NE(err_.find(name), std::string::npos) << err_;
  }
}

// Counts of `text` in `svg`.
std::size_t occurrences(const std::string& svg, const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = svg.find(text); at != std::string::npos;
       at = svg.find(text, at + 1))
    ++count;
  return count;
}

TEST(SweepChartTest, OneLineAndMarkerShapePerTestAndTheSameBytesTwice) {
  acceptance_tally tally = empty_tally(small_plan(3, 0.5, 1.0, 0.25, 10));
  for (std::size_t p = 0; p < 3; ++p) {
    tally.total[p] = 10;
    tally.sets[p].covering = 10;
    tally.sets[p].sum =
        mpq_class(6 + static_cast<long>(p), 1);  // means 0.6, 0.7, 0.8
    for (std::size_t k = 0; k < TEST_COUNT; ++k)
      tally.accepted[p][k] = 10 - p * (k + 1);
  }
  std::string svg = acceptance_svg(tally, "T & <n>");
  EXPECT_EQ(svg, acceptance_svg(tally, "T & <n>"));
  EXPECT_NE(svg.find("<title>T &amp; &lt;n&gt;</title>"), std::string::npos);
  EXPECT_EQ(occurrences(svg, "<polyline"), TEST_COUNT);
  EXPECT_EQ(occurrences(svg, "stroke-dasharray"), 0u);  // every verdict a proof
  EXPECT_EQ(occurrences(svg, "stroke-opacity=\"0.6\""),
            TEST_COUNT);  // the error bars
  EXPECT_EQ(svg.find("MAXTIME"), std::string::npos);
  std::map<std::string, int> shapes;
  for (std::size_t k = 0; k < TEST_COUNT; ++k) {
    ++shapes[TEST_STYLES[k].marker];
    EXPECT_NE(svg.find(TEST_STYLES[k].colour), std::string::npos);
    EXPECT_NE(svg.find(std::string(">") + TEST_NAMES[k] + "</text>"),
              std::string::npos);
  }
  EXPECT_EQ(shapes.size(), TEST_COUNT);
  EXPECT_EQ(svg.find("href"), std::string::npos);  // nothing outside the file
  // The x axis spans the sets' utilisations, 0.6 to 0.8, not the points.
  EXPECT_NE(svg.find(">0.6</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">0.5</text>"), std::string::npos);

  EXPECT_EQ(svg.find("undecided"), std::string::npos);
  // The axis ends at the last point's mean, not at a whole spacing past it.
  EXPECT_NE(svg.find("<line x1=\"620.00\""), std::string::npos);
  EXPECT_EQ(svg.find(">0.82</text>"), std::string::npos);

  // sim-rm equal to rm-exact everywhere: one curve, both names. At a
  // point where every other simulation left a set undecided, their
  // curves are dashed, their legend entries say so, each has a band of
  // its undecided share, and its ratio there is over the decided sets.
  for (std::size_t p = 0; p < 3; ++p)
    tally.accepted[p][FIRST_SIMULATION] = tally.accepted[p][2];
  for (std::size_t k = FIRST_SIMULATION + 1; k < TEST_COUNT; ++k) {
    tally.accepted[1][k] = 4;
    tally.undecided[1][k] = 5;
  }
  svg = acceptance_svg(tally, "T\nsecond line");
  EXPECT_EQ(occurrences(svg, "<polyline"), TEST_COUNT - 1);
  EXPECT_NE(svg.find("<title>rm-exact = sim-rm</title>"), std::string::npos);
  EXPECT_NE(svg.find("<title>T, second line</title>"), std::string::npos);
  EXPECT_NE(svg.find(">second line</text>"), std::string::npos);
  EXPECT_EQ(occurrences(svg, ">(undecided: band)"),
            POLICY_COUNT - 1 + CRITICAL_COUNT);
  EXPECT_EQ(occurrences(svg, "<polygon class=\"undecided\""),
            POLICY_COUNT - 1 + CRITICAL_COUNT);
  // Dashed: each curve with undecided sets, in its line and legend entry.
  EXPECT_EQ(occurrences(svg, "stroke-dasharray"),
            2 * (POLICY_COUNT - 1 + CRITICAL_COUNT));
  // 4 of the 5 decided: the marker at ratio 0.8, 0.8 x 402 px up from 450.
  EXPECT_NE(svg.find(",128.40 "), std::string::npos);

  // A point where a test decided no set breaks its line in two.
  tally.undecided[1][TEST_COUNT - 1] = 10;
  tally.accepted[1][TEST_COUNT - 1] = 0;
  svg = acceptance_svg(tally, "T");
  EXPECT_EQ(occurrences(svg, "<polyline"), TEST_COUNT);
}

TEST(SweepProgressTest, LinesAndTimes) {
  const std::vector<std::pair<double, std::string>> clocks = {
      {0, "0:00"},     {59.4, "0:59"},    {59.5, "1:00"},     {61, "1:01"},
      {3599, "59:59"}, {3600, "1:00:00"}, {36061, "10:01:01"}};
  for (const auto& [seconds, text] : clocks)
    EXPECT_EQ(clock_text(seconds), text) << seconds;
  EXPECT_EQ(
      progress_line(50, 200, 10),
      "[#######-----------------------] 50/200 sets  5 sets/s  0:30 left");
  EXPECT_EQ(progress_line(0, 200, 0),
            "[------------------------------] 0/200 sets");
  EXPECT_EQ(
      summary_line(24000, 125, "d/per-set.csv, d/acceptance.csv"),
      "24000 sets in 2:05 (192 sets/s); wrote d/per-set.csv, d/acceptance.csv");
}

// A point's key comes from its value alone: the default grid's points
// keep the numbers that the default sweep gives them, and a point off
// that grid meets none of them.
TEST(SweepPlanTest, APointIsKeyedByItsValue) {
  const uint64_t OFF = uint64_t{1} << 63;
  const std::vector<std::pair<double, uint64_t>> table = {
      {0.05, 0},
      {0.1, 1},
      {0.1 + 0.2, 5},
      {0.75, 14},
      {1.0, 19},
      {1.2, 23},
      {24, 479},
      {0.33, OFF + 330000000},
      {0.01, OFF + 10000000},
      {1e-9, OFF + 1},
      {2.125, OFF + 2125000000},
  };
  for (const auto& [point, key] : table)
    EXPECT_EQ(point_key(rounded_point(point)), key) << point;
  sweep_plan whole = small_plan(4, 0.05, 1.2, 0.05, 3);
  sweep_plan part = small_plan(4, 0.75, 1.25, 0.25, 3);
  std::vector<double> points = sweep_points(whole);
  for (uint64_t index = 1; index <= 3; ++index) {
    EXPECT_EQ(sweep_set_options(part, 0.75, index).seed,
              sweep_set_options(whole, points[14], index).seed);
  }
  EXPECT_TRUE(sweep_set_options(whole, 1.0, 1).at_most);
  EXPECT_FALSE(sweep_set_options(whole, 0.95, 1).at_most);
}

TEST(SweepPlanTest, TheDefaultSweepHasTwentyFourPoints) {
  std::vector<double> points = sweep_points(sweep_plan{});
  ASSERT_EQ(points.size(), 24u);
  EXPECT_EQ(points.front(), 0.05);
  EXPECT_EQ(points.back(), 1.2);
}

// Hand-computed: 4 of 4 is [0.510109, 1]; 3 of 10 is [0.107791, 0.603222];
// 0 of 20 is [0, 0.161125].
TEST(SweepStatisticsTest, WilsonIntervals) {
  const struct {
    uint64_t k, n;
    double low, high;
  } table[] = {{4, 4, 0.510109, 1.0},
               {3, 10, 0.107791, 0.603222},
               {0, 20, 0.0, 0.161125},
               {500, 1000, 0.469070, 0.530930}};
  for (const auto& c : table) {
    std::array<double, 2> ci = wilson_interval(c.k, c.n);
    EXPECT_NEAR(ci[0], c.low, 5e-7) << c.k << "/" << c.n;
    EXPECT_NEAR(ci[1], c.high, 5e-7) << c.k << "/" << c.n;
  }
}

}  // namespace
}  // namespace tickplan
