// The sweep's machinery and its results: rows that do not depend on the
// number of threads, faults carried out of the workers, shards that merge
// into the whole, and the invariants and curve shapes of a real sweep.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../support/harness.h"
#include "analysis/analysis.h"
#include "driver/simulate.h"
#include "gen/decimal.h"
#include "sweep/acceptance.h"
#include "sweep/chart.h"
#include "sweep/per_set.h"
#include "sweep/program.h"
#include "sweep/runner.h"
#include "taskset/fail.h"

namespace tickplan {
namespace {

// A stand-in for the real tests: verdicts from the set's own numbers, after
// busy work whose length varies from set to set, so that threads finish
// their sets out of order.
set_verdict stand_in(const task_set& set) {
  uint64_t h = 1469598103934665603ULL;
  for (const task_spec& t : set.tasks) h = (h ^ static_cast<uint64_t>(t.period * 40000 + t.exec_time)) * 1099511628211ULL;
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

sweep_plan small_plan(int n, double from, double to, double step, uint64_t sets) {
  sweep_plan plan;
  plan.shape.n = n;
  plan.from = from;
  plan.to = to;
  plan.step = step;
  plan.sets = sets;
  plan.seed = 5;
  return plan;
}

std::vector<std::string> row_lines(const sweep_plan& plan, set_decider decide, unsigned threads) {
  std::vector<std::string> lines;
  run_sweep(plan, decide, threads, stderr, [&](const set_row& row) { lines.push_back(row_line(row)); });
  return lines;
}

TEST(SweepRunnerTest, RowsComeInOneOrderWhateverTheThreads) {
  sweep_plan plan = small_plan(6, 0.2, 1.0, 0.2, 700);
  std::vector<std::string> one = row_lines(plan, stand_in, 1);
  ASSERT_EQ(one.size(), 5u * 700);
  for (unsigned threads : {2u, 7u, 16u}) EXPECT_EQ(row_lines(plan, stand_in, threads), one) << threads << " threads";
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
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* err = open_memstream(&text, &size);
  std::size_t rows = 0;
  EXPECT_THROW(run_sweep(plan, fails_on_one, 8, err, [&](const set_row&) { ++rows; }), run_exit);
  std::fclose(err);
  EXPECT_EQ(std::string(text, size).rfind("refused: n1 U0.1 ", 0), 0u) << std::string(text, size);
  EXPECT_LT(rows, 4000u);
  std::free(text);
}

// A real sweep, small: for every set the implications between the tests,
// and the simulations' first Deadline Failure where the analysis puts it.
TEST(SweepResultsTest, TestsImplyEachOtherAndSimulationsMeetThePrediction) {
  sweep_plan plan = small_plan(5, 0.6, 1.2, 0.15, 25);
  plan.shape.periods = {4, 120};
  std::vector<double> points = sweep_points(plan);
  unsigned threads = std::max(2u, std::thread::hardware_concurrency());
  const sim_options quiet{.timeline = false, .jobs = false, .all_events = false};
  run_sweep(plan, decide_set, threads, stderr, [&](const set_row& row) {
    const auto& a = row.verdict.accepted;
    SCOPED_TRACE(row_line(row));
    EXPECT_LE(a[0], a[1]) << "ll without hyperbolic";
    EXPECT_LE(a[1], a[2]) << "hyperbolic without rm-exact";
    EXPECT_LE(a[2], a[3]) << "rm-exact without edf-exact";
    EXPECT_LE(a[3], a[6]) << "edf-exact without sim-llf";

    task_set set = generate_set(sweep_set_options(plan, row.utilisation,
                                                  row.point, row.index))
                       .made.set;
    set_analysis predicted = analyze(set);
    run_result rm = simulate(set, 'r', quiet);
    run_result edf = simulate(set, 'e', quiet);
    EXPECT_EQ(a[4], !predicted.rm.first_failure);
    EXPECT_EQ(a[5], !predicted.edf.first_failure);
    if (predicted.rm.first_failure) {
      ASSERT_FALSE(rm.events.empty());
      std::string letters;
      for (const run_event& e : rm.events) {
        if (e.kind == event_kind::failure && e.tick == rm.events.front().tick) letters += e.task;
      }
      EXPECT_EQ(rm.events.front().tick, predicted.rm.first_failure->tick);
      EXPECT_EQ(letters, predicted.rm.first_failure->tasks);
    }
    if (predicted.edf.first_failure) {
      ASSERT_FALSE(edf.events.empty());
      EXPECT_EQ(edf.events.front().tick, *predicted.edf.first_failure);
    }
  });
}

// The curves over a sweep: edf-exact accepts exactly the sets whose exact
// utilisation is at most 1, so it is 1 where every set's is and 0 where
// none is; rm-exact lies on or above hyperbolic, and that on or above ll.
TEST(SweepResultsTest, CurvesHaveTheirKnownShapes) {
  sweep_plan plan = small_plan(4, 0.2, 1.6, 0.2, 40);
  std::vector<double> points = sweep_points(plan);
  acceptance_tally tally = empty_tally(points);
  std::vector<uint64_t> at_most_one(points.size()), above_one(points.size());
  run_sweep(plan, decide_set, std::max(2u, std::thread::hardware_concurrency()), stderr, [&](const set_row& row) {
    count_row(tally, row);
    const std::string& u = row.verdict.utilisation;
    bool fits = std::stoull(u.substr(0, u.find('/'))) <= std::stoull(u.substr(u.find('/') + 1));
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
  EXPECT_EQ(tally.accepted[0][3], tally.total[0]);   // 0.2: every set fits
  EXPECT_EQ(tally.accepted.back()[3], 0u);           // 1.6: none does
}

// In-process runs of the program, in a fresh directory.
class SweepProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tickplan-sweep-" + std::to_string(getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string at(const std::string& name) const { return (dir_ / name).string(); }

  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "tickplan-sweep");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&text, &size);
    std::FILE* out = std::fopen("/dev/null", "w");
    int status = sweep_program(static_cast<int>(args.size()), argv.data(), out, err);
    std::fclose(out);
    std::fclose(err);
    err_.assign(text, size);
    std::free(text);
    return status;
  }

  // The sweep whole into "whole", and as `shards` shards into "s0", ...
  void sweep(int shards, const std::string& seed = "9") {
    std::vector<std::string> base = base_options(seed);
    std::vector<std::string> whole = base;
    whole.insert(whole.end(), {"--out", at("whole")});
    ASSERT_EQ(run(whole), 0) << err_;
    for (int i = 0; i < shards; ++i) {
      std::vector<std::string> part = base;
      part.insert(part.end(), {"--shard", std::to_string(i) + "/" + std::to_string(shards), "--out", at("s" + std::to_string(i))});
      ASSERT_EQ(run(part), 0) << err_;
    }
  }

  static std::vector<std::string> base_options(const std::string& seed = "9") {
    return {"-n", "3", "--from", "0.5", "--to", "1.1", "--step", "0.3", "--sets", "7", "--seed", seed, "--threads", "3"};
  }

  std::filesystem::path dir_;
  std::string err_;
};

// A point out of reach is refused before any set is made, whichever end
// of the sweep it lies at: no file is written, and the message names the
// point and the limit.
TEST_F(SweepProgramTest, PointsOutOfReachAreRefusedBeforeAnyWork) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
      {{"-n", "2", "--from", "1.5", "--to", "2", "--step", "0.5"}, "point 2 with 2 tasks is out of reach: UUniFast-Discard finds shares of at most 1 each only up to 1.998"},
      {{"-n", "24", "--from", "0.05", "--to", "0.3", "--periods", "10:1000"}, "point 0.05 with 24 tasks is out of reach within --tolerance 0.005"},
      {{"-n", "4", "--from", "0.5", "--to", "0.6", "--hyperperiod", "30", "--periods", "25:30", "--tolerance", "0.001"}, "point 0.55 with 4 tasks is out of reach within --tolerance 0.001: only 0 of 4096 trial draws came within it from the 1 divisor of --hyperperiod 30"},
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
  ASSERT_EQ(run({"merge", "--out", at("merged"), at("s2"), at("s0"), at("s3"), at("s1")}), 0) << err_;
  for (const char* name : {"per-set.csv", "acceptance.csv", "acceptance.svg"}) {
    EXPECT_EQ(testing::read_file(at("merged/") + name), testing::read_file(at("whole/") + name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(at("s0/acceptance.csv")));
  std::string shard = testing::read_file(at("s1/per-set.csv"));
  EXPECT_NE(shard.find(" --shard 1/4\n"), std::string::npos);
  EXPECT_EQ(shard.substr(shard.size() - 20), "\n# complete: 5 sets\n");
}

TEST_F(SweepProgramTest, MergeRefusesShardsThatAreMissingTwiceCutOrForeign) {
  sweep(3, "8");
  std::filesystem::create_directories(at("other"));
  std::filesystem::copy_file(at("s2/per-set.csv"), at("other/per-set.csv"));
  sweep(3);
  std::string s0 = at("s0"), s1 = at("s1"), s2 = at("s2");
  std::filesystem::create_directories(at("cut"));
  std::string text = testing::read_file(s1 + "/per-set.csv");
  testing::write_file(at("cut/per-set.csv"), text.substr(0, text.rfind("# complete")));
  std::filesystem::create_directories(at("edited"));
  std::string edited = text;
  std::size_t flag = edited.find(",1\n") != std::string::npos ? edited.find(",1\n") : edited.find(",0\n");
  edited.replace(flag, 3, ",7\n");
  testing::write_file(at("edited/per-set.csv"), edited);

  std::vector<std::string> huge = base_options();
  huge.insert(huge.end(), {"--shard", "0/1000000000000", "--out", at("huge")});
  ASSERT_EQ(run(huge), 0) << err_;

  struct refusal { std::vector<std::string> dirs; std::string message; };
  const std::vector<refusal> table = {
      {{s0, s2}, "shard 1/3 is missing"},
      {{s0, s1, s1, s2}, "shard 1/3 is given twice"},
      {{s0, at("cut"), s2}, "incomplete: "},
      {{s0, at("edited"), s2}, "not the next set of shard 1/3"},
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

TEST(SweepChartTest, OneLineAndMarkerShapePerTestAndTheSameBytesTwice) {
  acceptance_tally tally = empty_tally({0.5, 0.75, 1.0});
  for (std::size_t p = 0; p < 3; ++p) {
    tally.total[p] = 10;
    for (std::size_t k = 0; k < TEST_COUNT; ++k) tally.accepted[p][k] = 10 - p * (k + 1);
  }
  std::string svg = acceptance_svg(tally, "T & <n>");
  EXPECT_EQ(svg, acceptance_svg(tally, "T & <n>"));
  EXPECT_NE(svg.find("<title>T &amp; &lt;n&gt;</title>"), std::string::npos);
  std::size_t polylines = 0;
  for (std::size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1)) ++polylines;
  EXPECT_EQ(polylines, TEST_COUNT);
  std::map<std::string, int> shapes;
  for (std::size_t k = 0; k < TEST_COUNT; ++k) {
    ++shapes[TEST_STYLES[k].marker];
    EXPECT_NE(svg.find(TEST_STYLES[k].colour), std::string::npos);
    EXPECT_NE(svg.find(std::string(">") + TEST_NAMES[k] + "</text>"), std::string::npos);
  }
  EXPECT_EQ(shapes.size(), TEST_COUNT);
  EXPECT_EQ(svg.find("href"), std::string::npos);  // nothing outside the file
}

}  // namespace
}  // namespace tickplan
