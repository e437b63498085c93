// tickplan-trace on models: each format of a model's run, a task-set file
// run by the engine, and the refusals of the model form.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "../support/trace_harness.h"

namespace tickplan {
namespace {

using testing::run_trace_in_process;

// Ends in a slash, so a test appends a bare file name. TICKPLAN_EXAMPLES has to be defined when
// this file is compiled.
const std::string MODELS = std::string(TICKPLAN_EXAMPLES) + "/models/";

TEST(TraceModel, TextGivesTheTableTheIntervalAndTheFirstMiss) {
  auto run = run_trace_in_process({MODELS + "constrained_deadline.toml",
                                   "--policy", "dm", "--format", "text"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole report is compared as one string, so a changed label, column width or line order
  // fails here. Its numbers can be checked against each other: a answers in 2 ticks with lateness
  // -2, so its deadline lies 4 ticks after arrival; b answers in 5 with lateness 0, so its
  // deadline lies 5 after arrival, and job 1, arriving at 0, is reported missed at tick 5.
  EXPECT_EQ(
      run.out,
      "Model: Constrained deadline\n"
      "Policy: dm, preemptive\n"
      "Ticks run: 0 to 19\n"
      "Feasibility interval: ticks 0 to 20 (the hyperperiod H)\n"
      "\n"
      "task  jobs  misses  worst  mean  best  worst lateness  preemptions\n"
      "a        5       0      2   2.0     2              -2            0\n"
      "b        2       1      5   5.0     5               0            1\n"
      "Response times count from each job's arrival; lateness is finish less deadline.\n"
      "Context switches: 9\n"
      "\n"
      "Verdict: first deadline missed at tick 5: b, job 1; 1 missed in all\n");
  // The JSON twin runs the same.
  auto twin = run_trace_in_process({MODELS + "constrained_deadline.json",
                                    "--policy", "dm", "--format", "text"});
  EXPECT_EQ(twin.out, run.out);
}

TEST(TraceModel, TextSaysWhetherTheRunIsAProof) {
  auto proof =
      run_trace_in_process({std::string(TICKPLAN_EXAMPLES) + "/example.tp",
                            "--policy", "edf", "--format", "text"});
  // Verdict and explanation are searched as one string, so the promise must follow directly on the
  // verdict it rests on.
  EXPECT_NE(
      proof.out.find(
          "no deadline missed up to tick 100\nThe run covers the feasibility interval, so no deadline is ever missed.\n"),
      std::string::npos)
      << proof.out;
  // Sporadic tasks fix only the least gap between arrivals. One run shows a single arrival pattern
  // out of many, so even a run without a miss proves nothing about the others.
  auto sample = run_trace_in_process(
      {MODELS + "sporadic.toml", "--policy", "edf", "--format", "text"});
  EXPECT_NE(sample.out.find("one sample, not a proof"), std::string::npos);
  // With offsets the schedule may need some time before it repeats, so the interval reaches to the
  // largest offset plus two hyperperiods, 25 for this model. The refusal of --from 26 further down
  // depends on the same number.
  auto short_run = run_trace_in_process(
      {MODELS + "offsets.toml", "--policy", "rm", "--format", "text"});
  EXPECT_NE(
      short_run.out.find(
          "Feasibility interval: ticks 0 to 25 (the largest offset plus 2H)"),
      std::string::npos)
      << short_run.out;
}

TEST(TraceModel, CsvAndJsonHoldEveryJobWithItsNewColumns) {
  auto csv = run_trace_in_process(
      {MODELS + "on_miss.toml", "--policy", "rm", "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::istringstream lines(csv.out);
  std::string header;
  std::getline(lines, header);
  EXPECT_EQ(
      header,
      "task,name,instance,arrival,release,deadline,relative_deadline,start,finish,response,lateness,executed,preemptions,outcome,lost_at");
  int rows = 0;
  std::string line;
  bool skipped = false;
  while (std::getline(lines, line)) {
    ++rows;
    // A skipped job still gets its row: arrival 5 and deadline 10 (5 + 5) are filled in, while
    // release, start, finish, response and lateness stay empty and it has executed 0 ticks.
    if (line == "2,b,2,5,,10,5,,,,,0,0,skipped,") skipped = true;
  }
  EXPECT_TRUE(skipped) << csv.out;
  auto json = run_trace_in_process(
      {MODELS + "on_miss.toml", "--policy", "rm", "--format", "json"});
  nlohmann::json doc = nlohmann::json::parse(json.out);
  // The header was read before the loop, so rows counts jobs alone; JSON must list as many, the
  // skipped one included.
  EXPECT_EQ(doc["jobs"].size(), static_cast<std::size_t>(rows));
  EXPECT_EQ(doc["policy"], "rm");
  EXPECT_EQ(doc["feasibility"]["end"], 10);
  EXPECT_EQ(doc["events"][0]["kind"], "miss");
  EXPECT_EQ(doc["events"][0]["tick"], 5);
}

TEST(TraceModel, SvgDrawsBoxesMarksAndMisses) {
  // No --format is given, so this also holds SVG as the default output.
  auto run = run_trace_in_process(
      {MODELS + "constrained_deadline.toml", "--policy", "dm"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("class=\"deadline\""), std::string::npos);
  EXPECT_NE(run.out.find("class=\"arrival\""), std::string::npos);
  // Model runs number their tasks, so b is data-task 2 here and not a letter. In the boxes
  // data-end is the first tick after the run: tick 6 alone is drawn as 6 to 7.
  EXPECT_NE(
      run.out.find(
          "<g class=\"miss\" data-task=\"2\" data-instance=\"1\" data-tick=\"5\">"),
      std::string::npos);
  // b's last tick, 6, runs after its deadline: drawn late.
  EXPECT_NE(
      run.out.find(
          "class=\"run late\" data-task=\"2\" data-start=\"6\" data-end=\"7\""),
      std::string::npos)
      << run.out;
  auto window =
      run_trace_in_process({MODELS + "constrained_deadline.toml", "--policy",
                            "dm", "--from", "4", "--to", "8"});
  EXPECT_NE(window.out.find("data-from=\"4\" data-to=\"8\""),
            std::string::npos);
}

TEST(TraceModel, RefusesWhatTheModelFormCannotRun) {
  struct c {
    std::vector<std::string> args;
    int status;
    const char* said;
  };
  // The status tells who is at fault: 2 for the command line, 1 for a model that does not go with
  // the chosen policy, 255 for a file that cannot be opened. Asking for llf without preemption
  // shows the difference: it gives 2 when --non-preemptive asks for it and 1 when the model itself
  // does.
  const c cases[] = {
      {{MODELS + "offsets.toml"},
       2,
       "tickplan-trace: a model file needs --policy NAME"},
      {{MODELS + "offsets.toml", "--policy", "xyz"},
       2,
       "tickplan-trace: --policy xyz: expected"},
      {{MODELS + "offsets.toml", "--policy", "fp"},
       1,
       "needs a priority key on every task"},
      {{MODELS + "offsets.toml", "--policy", "llf", "--non-preemptive"},
       2,
       "--non-preemptive: only fp, rm, dm and edf"},
      {{MODELS + "non_preemptive.toml", "--policy", "llf"},
       1,
       "runs preemptively only"},
      {{"-r", MODELS + "offsets.toml", "--policy", "rm"},
       2,
       "names the policy already"},
      {{MODELS + "offsets.toml", "--policy", "rm", "--from", "26"},
       2,
       "--from 26 lies after the last tick, 25"},
      {{MODELS + "nowhere.toml", "--policy", "rm"},
       255,
       "nowhere.toml: cannot open the file"},
  };
  for (const c& k : cases) {
    auto run = run_trace_in_process(k.args);
    EXPECT_EQ(run.status, k.status) << k.args[0] << run.err;
    EXPECT_NE(run.err.find(k.said), std::string::npos) << run.err;
    // A refusal leaves standard output empty, so a reader at the other end of a pipe never gets
    // part of a document.
    EXPECT_EQ(run.out, "");
  }
}

// A policy letter with a model file runs the engine; with a task-set file
// and the text report too, giving the core's own run.
TEST(TraceModel, LettersRunTheEngineOnModels) {
  auto letter =
      run_trace_in_process({"-r", MODELS + "offsets.toml", "--format", "text"});
  auto named = run_trace_in_process(
      {MODELS + "offsets.toml", "--policy", "rm", "--format", "text"});
  EXPECT_EQ(letter.status, 0);
  // The letter has to lead to the same run as --policy rm, down to the interval and the verdict,
  // so the two texts are compared whole.
  EXPECT_EQ(letter.out, named.out);
}

}  // namespace
}  // namespace tickplan
