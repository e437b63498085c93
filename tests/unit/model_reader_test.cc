// The model reader: a table of files it refuses, each with the place, key
// and words of its message, in TOML and where it matters in JSON; and the
// defaults and values of files it reads.
#include <gtest/gtest.h>

#include <string>

#include "model/feasibility.h"
#include "model/from_task_set.h"
#include "model/reader.h"

namespace tickplan {
namespace {

// One row of the refusal table: a short text, the format to parse it as, and the start of the
// message the reader must give. The format also picks the file name in the test loop, so the
// expected message begins with m.toml or m.json to match.
struct refusal {
  const char* name;
  model_format format;
  const char* text;
  // Compared as a prefix, so a row may stop where the wording is not fixed: "1:" pins only the
  // line of a toml++ error, and the JSON unknown key row leaves out the list of known keys.
  // Whatever follows the prefix goes unchecked.
  const char* message;  // what() after "m.toml:" / "m.json:"
};

// The least model the reader takes: one task with just the keys that have no default. Adding a key
// here would weaken GivesEveryDefault, which relies on everything else being filled in by the
// reader.
constexpr const char* TASK = "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\n";

// Places are line:column, counted from 1. For a bad value TOML rows point at the value and JSON
// rows at its key: "period = 0" on the third line gives 3:10, past the nine characters before the
// 0, while the JSON period of 2.5 gives 3:4, where its key opens. A missing key is placed at the
// [[task]] line of its task, so the second task without a priority gives 6:1. Of two clashing
// tasks the later one is named. Limits are tried one step outside: 2^62 for a period, 65 bytes for
// a name.
const refusal REFUSALS[] = {
    {"syntax error", model_format::toml, "name = \"x\nhorizon = 3\n",
     "1:"},  // toml++ words vary; the place is checked below
    {"unknown top key", model_format::toml,
     "horizn = 3\n[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\n",
     "1:1: horizn: unknown key; the keys here are name, horizon, seed, on_miss, on_doomed, ties, preemptive, task"},
    {"misspelt task key", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\ndeadine = 4\n",
     "5:1: task[1].deadine: unknown key; the keys here are name, period, deadline, offset, jitter, wcet, bcet, execution, arrival, slack, release, priority, critical, blocking"},
    {"no task", model_format::toml, "name = \"x\"\n",
     "1:1: task: missing: a model needs at least one [[task]]"},
    {"task without name", model_format::toml,
     "[[task]]\nperiod = 10\nwcet = 2\n",
     "1:1: task[1].name: missing: every task needs one"},
    {"period 0", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 0\nwcet = 2\n",
     "3:10: task[1].period: expected a whole number from 1 to 2^62 - 1, not 0"},
    {"period too large", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 4611686018427387904\nwcet = 2\n",
     "3:10: task[1].period: expected a whole number from 1 to 2^62 - 1, not 4611686018427387904"},
    {"period a real", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10.0\nwcet = 2\n",
     "3:10: task[1].period: expected a whole number from 1 to 2^62 - 1"},
    {"wcet missing", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\n",
     "1:1: task[1].wcet: missing: every task needs one"},
    {"deadline 0", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\ndeadline = 0\n",
     "5:12: task[1].deadline: expected a whole number from 1 to 2^62 - 1, not 0"},
    {"negative offset", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\noffset = -1\n",
     "5:10: task[1].offset: expected a whole number from 0 to 2^62 - 1, not -1"},
    {"negative blocking", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\nblocking = -1\n",
     "5:12: task[1].blocking: expected a whole number from 0 to 2^62 - 1, not -1"},
    {"negative jitter", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\njitter = -3\n",
     "5:10: task[1].jitter: expected a whole number from 0 to 2^62 - 1, not -3"},
    {"bcet above wcet", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\nbcet = 3\n",
     "5:8: task[1].bcet: expected a whole number from 1 to the wcet 2, not 3"},
    {"bcet 0", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\nbcet = 0\n",
     "5:8: task[1].bcet: expected a whole number from 1 to the wcet 2, not 0"},
    {"bad execution", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\nexecution = \"mean\"\n",
     "5:13: task[1].execution: expected \"wcet\", \"uniform\" or \"bcet\", not \"mean\""},
    {"bad arrival", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\narrival = 3\n",
     "5:11: task[1].arrival: expected \"periodic\" or \"sporadic\""},
    {"slack on a periodic task", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\nslack = 0.2\n",
     "5:9: task[1].slack: applies to sporadic tasks only (arrival = \"sporadic\")"},
    {"negative slack", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\narrival = \"sporadic\"\nslack = -0.5\n",
     "6:9: task[1].slack: expected a number from 0 to 1000"},
    {"release without jitter", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\nrelease = \"random\"\n",
     "5:11: task[1].release: applies to tasks with jitter above 0 only"},
    {"bad release", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\njitter = 1\nrelease = \"best\"\n",
     "6:11: task[1].release: expected \"worst\" or \"random\", not \"best\""},
    {"critical not a flag", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\ncritical = \"yes\"\n",
     "5:12: task[1].critical: expected true or false"},
    {"empty name", model_format::toml,
     "[[task]]\nname = \"\"\nperiod = 10\nwcet = 2\n",
     "2:8: task[1].name: expected a text of 1 to 64 bytes, not 0"},
    {"long name", model_format::toml,
     "[[task]]\nname = \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"\nperiod = 10\nwcet = 2\n",
     "2:8: task[1].name: expected a text of 1 to 64 bytes, not 65"},
    {"duplicate names", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\n[[task]]\nname = \"a\"\nperiod = 5\nwcet = 1\n",
     "6:8: task[2].name: the name \"a\" is also that of task[1]"},
    {"priority for some", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\npriority = 1\n[[task]]\nname = \"b\"\nperiod = 5\nwcet = 1\n",
     "6:1: task[2].priority: missing: a priority is given for some tasks, so every task needs one"},
    {"equal priorities", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\npriority = 1\n[[task]]\nname = \"b\"\nperiod = 5\nwcet = 1\npriority = 1\n",
     "10:12: task[2].priority: priority 1 is also that of task[1]"},
    {"priority 0", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\npriority = 0\n",
     "5:12: task[1].priority: expected a whole number from 1 to 1000000000, not 0"},
    {"bad on_miss", model_format::toml,
     "on_miss = \"drop\"\n[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\n",
     "1:11: on_miss: expected \"continue\", \"abort\" or \"skip\", not \"drop\""},
    {"bad on_doomed", model_format::toml,
     "on_doomed = true\n[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\n",
     "1:13: on_doomed: expected \"run\", \"drop\" or \"core\""},
    {"bad ties", model_format::toml,
     "ties = \"letter\"\n[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\n",
     "1:8: ties: expected \"core\" or \"file-order\", not \"letter\""},
    {"bad preemptive", model_format::toml,
     "preemptive = 1\n[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\n",
     "1:14: preemptive: expected true or false"},
    {"negative horizon", model_format::toml,
     "horizon = -1\n[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\n",
     "1:11: horizon: expected a whole number from 0 to 2^62 - 1, not -1"},
    {"negative seed", model_format::toml,
     "seed = -1\n[[task]]\nname = \"a\"\nperiod = 10\nwcet = 2\n",
     "1:8: seed: expected a whole number from 0 to 2^63 - 1, not -1"},
    {"horizon needed", model_format::toml,
     "[[task]]\nname = \"a\"\nperiod = 1000003\nwcet = 2\n[[task]]\nname = \"b\"\nperiod = 1000033\nwcet = 2\n",
     "1:1: horizon: missing: the feasibility interval ends at tick 1000036000099, past 10^9, so the horizon must be given"},
    {"task not a table", model_format::toml, "task = [1, 2]\n",
     "1:9: task[1]: expected a table of task keys"},
    {"json syntax error", model_format::json,
     "{\"task\": [\n  {\"name\": \"a\",, }]}",
     "2:16: syntax error while parsing object key - unexpected ','; expected string literal"},
    {"json unknown key", model_format::json,
     "{\"task\": [\n  {\"name\": \"a\", \"period\": 10, \"wcet\": 2, \"deadine\": 3}]}",
     "2:42: task[1].deadine: unknown key"},
    {"json key twice", model_format::json,
     "{\"horizon\": 3,\n \"horizon\": 4, \"task\": [{\"name\": \"a\", \"period\": 10, \"wcet\": 2}]}",
     "2:2: horizon: given twice"},
    {"json bad period", model_format::json,
     "{\"task\": [\n  {\"name\": \"a\",\n   \"period\": 2.5, \"wcet\": 2}]}",
     "3:4: task[1].period: expected a whole number from 1 to 2^62 - 1"},
    {"json huge period", model_format::json,
     "{\"task\": [{\"name\": \"a\", \"period\": 18446744073709551615, \"wcet\": 2}]}",
     "1:25: task[1].period: expected a whole number from 1 to 2^62 - 1, not 9223372036854775807"},
    {"json not a table", model_format::json, "[1]",
     "1:1: expected a table of keys at the top"},
};

// Parses each text straight from memory, so the file name serves only to build the message. A row
// passes only if model_error is thrown; an exception of another type is not caught here and fails
// the whole test.
TEST(ModelReader, RefusesEachFaultWithItsPlaceKeyAndWords) {
  for (const refusal& r : REFUSALS) {
    SCOPED_TRACE(r.name);
    const std::string file =
        r.format == model_format::json ? "m.json" : "m.toml";
    try {
      parse_model(r.text, file, r.format);
      // Reached only when the text was wrongly accepted. ADD_FAILURE records that without leaving
      // the test, so the remaining rows still run; FAIL would return at the first one.
      ADD_FAILURE() << "read";
    } catch (const model_error& e) {
      std::string expected = file + ":" + r.message;
      // Cuts what() to the length of the expected prefix. A message shorter than that is left
      // whole and simply compares unequal, and the full text is printed on a mismatch.
      EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected)
          << e.what();
      EXPECT_EQ(e.file(), file);
      // Even a fault of the whole file, such as having no task, must carry a line, since lines
      // count from 1 and 0 would mean no place was set.
      EXPECT_GT(e.line(), 0);
    }
  }
}

TEST(ModelReader, TomlSyntaxErrorsNameTheirLineAndColumn) {
  try {
    parse_model("name = \"x\"\nhorizon = = 3\n", "m.toml", model_format::toml);
    FAIL();
  } catch (const model_error& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(e.column(), 11);
    EXPECT_TRUE(e.key().empty());
  }
}

TEST(ModelReader, GivesEveryDefault) {
  // With no name key the model takes its name from the path, less the folder and the extension:
  // dir/brakes.toml gives brakes.
  model m = parse_model(TASK, "dir/brakes.toml", model_format::toml);
  EXPECT_EQ(m.name, "brakes");
  EXPECT_EQ(m.horizon, 10);  // the hyperperiod
  // The horizon is filled in either way, so this flag is what tells a derived 10 from a written
  // one.
  EXPECT_FALSE(m.horizon_given);
  EXPECT_EQ(m.seed, 0u);
  EXPECT_EQ(m.on_miss, miss_rule::run_on);
  EXPECT_EQ(m.on_doomed, doomed_rule::run);
  EXPECT_EQ(m.ties, tie_rule::core);
  EXPECT_TRUE(m.preemptive);
  ASSERT_EQ(m.tasks.size(), 1u);
  const model_task& t = m.tasks[0];
  // The deadline falls back to the period, 10, and further down bcet falls back to the wcet, 2;
  // neither is a fixed constant.
  EXPECT_EQ(t.deadline, 10);
  EXPECT_EQ(t.offset, 0);
  EXPECT_EQ(t.jitter, 0);
  EXPECT_EQ(t.bcet, 2);
  EXPECT_EQ(t.execution, execution_kind::wcet);
  EXPECT_EQ(t.arrival, arrival_kind::periodic);
  // The default is set although the task is periodic, while writing slack for such a task is
  // refused. The same holds for release below, on a task without jitter.
  EXPECT_EQ(t.slack, 0.5);
  EXPECT_EQ(t.release, release_kind::worst);
  // Stands for no priority given: a written one must be at least 1, so the two cannot be confused.
  EXPECT_EQ(t.priority, 0);
  EXPECT_FALSE(t.critical);
  EXPECT_EQ(t.blocking, 0);
}

// Every value with a default is written here as something other than that default, so a key that
// is read but not stored shows up as a mismatch. The task is sporadic and has jitter because slack
// and release are refused otherwise.
TEST(ModelReader, ReadsEveryKeyInTomlAndJsonAlike) {
  // The model's own keys must come before [[task]]: in TOML a key after a table header belongs to
  // that table, so a horizon placed lower would be an unknown task key.
  const char* toml_text = R"(name = "Brake controller"
horizon = 360000
seed = 7
on_miss = "skip"
on_doomed = "drop"
ties = "file-order"
preemptive = false
[[task]]
name = "wheel speed"
period = 5000
deadline = 4000
offset = 3
jitter = 20
wcet = 700
bcet = 500
execution = "uniform"
arrival = "sporadic"
slack = 0.25
release = "random"
priority = 3
critical = true
blocking = 40
)";
  const char* json_text =
      R"({"name": "Brake controller", "horizon": 360000, "seed": 7,
 "on_miss": "skip", "on_doomed": "drop", "ties": "file-order", "preemptive": false,
 "task": [{"name": "wheel speed", "period": 5000, "deadline": 4000, "offset": 3,
   "jitter": 20, "wcet": 700, "bcet": 500, "execution": "uniform",
   "arrival": "sporadic", "slack": 0.25, "release": "random", "priority": 3,
   "critical": true, "blocking": 40}]})";
  // Both texts go through one list of checks, so the two formats cannot drift apart unnoticed. The
  // name "m" has no extension, which leaves the format argument to decide how the text is parsed.
  for (auto [text, format] : {std::pair{toml_text, model_format::toml},
                              std::pair{json_text, model_format::json}}) {
    model m = parse_model(text, "m", format);
    EXPECT_EQ(m.name, "Brake controller");
    EXPECT_EQ(m.horizon, 360000);
    EXPECT_TRUE(m.horizon_given);
    EXPECT_EQ(m.seed, 7u);
    EXPECT_EQ(m.on_miss, miss_rule::skip);
    EXPECT_EQ(m.on_doomed, doomed_rule::drop);
    EXPECT_EQ(m.ties, tie_rule::file_order);
    EXPECT_FALSE(m.preemptive);
    const model_task& t = m.tasks.at(0);
    EXPECT_EQ(t.name, "wheel speed");
    EXPECT_EQ(t.period, 5000);
    EXPECT_EQ(t.deadline, 4000);
    EXPECT_EQ(t.offset, 3);
    EXPECT_EQ(t.jitter, 20);
    EXPECT_EQ(t.wcet, 700);
    EXPECT_EQ(t.bcet, 500);
    EXPECT_EQ(t.execution, execution_kind::uniform);
    EXPECT_EQ(t.arrival, arrival_kind::sporadic);
    EXPECT_EQ(t.slack, 0.25);
    EXPECT_EQ(t.blocking, 40);
    EXPECT_EQ(t.release, release_kind::random);
    EXPECT_EQ(t.priority, 3);
    EXPECT_TRUE(t.critical);
  }
}

// Covers two ways to fail: a path that does not exist, and a folder, which does exist. On Linux
// opening a folder for reading can succeed and only the read fails, so a check at opening alone
// would not be enough.
TEST(ModelReader, RefusesAFileItCannotRead) {
  EXPECT_THROW(read_model_file("/nonexistent/m.toml"), model_error);
  try {
    read_model_file(TICKPLAN_TEST_FIXTURES);  // a folder
    FAIL();
  } catch (const model_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot read the file"),
              std::string::npos)
        << e.what();
  }
}

// The interval of each kind of set, and its limit.
// An analysis never runs a model past 10^9 ticks, so it reads a model
// whose feasibility interval ends later without a horizon; a run still
// needs one.
TEST(ModelReader, AHorizonIsNeededOnlyToRun) {
  // The periods share no factor, so the interval is their product, 1000003 * 1000033 =
  // 1000036000099 ticks, far past 10^9.
  const char* far =
      "[[task]]\nname = \"a\"\nperiod = 1000003\nwcet = 2\n"
      "[[task]]\nname = \"b\"\nperiod = 1000033\nwcet = 2\n";
  EXPECT_THROW(parse_model(far, "m", model_format::toml), model_error);
  model m = parse_model(far, "m", model_format::toml, horizon_rule::not_needed);
  EXPECT_FALSE(m.horizon_given);
  EXPECT_EQ(m.tasks.size(), 2u);
  // Waiving the need for a horizon does not stop one being derived: a short interval still fills
  // it in, here with the single period 7.
  model near = parse_model("[[task]]\nname = \"a\"\nperiod = 7\nwcet = 2\n",
                           "m", model_format::toml, horizon_rule::not_needed);
  EXPECT_EQ(near.horizon, 7);
}

TEST(Feasibility, IntervalOfEachKindOfSet) {
  // Parses a set of tasks and returns its interval. The horizon line keeps parse_model from
  // refusing sets whose interval is too long, as the last one below is, and it comes first so that
  // it stays a top-level key.
  auto interval = [](const char* text) {
    model m = parse_model(std::string("horizon = 1\n") + text, "m",
                          model_format::toml);
    return feasibility_interval(m);
  };
  // Ends inside the table of task b, so a line appended to it in the cases below becomes a key of
  // b.
  const char* two =
      "[[task]]\nname = \"a\"\nperiod = 4\nwcet = 1\n"
      "[[task]]\nname = \"b\"\nperiod = 6\nwcet = 1\n";
  feasibility f = interval(two);
  EXPECT_EQ(f.rule, feasibility_rule::hyperperiod);
  // The least common multiple of 4 and 6. Comparing the optional itself, not its content, makes an
  // empty end a plain failure.
  EXPECT_EQ(f.end, 12);
  EXPECT_FALSE(f.sample);
  f = interval((std::string(two) + "deadline = 9\n").c_str());
  EXPECT_EQ(f.rule, feasibility_rule::past_the_period);
  // Task b now has a deadline of 9, past its period of 6, and the interval grows by that deadline:
  // 12 + 9 = 21.
  EXPECT_EQ(f.end, 21);
  f = interval((std::string(two) + "offset = 5\n").c_str());
  EXPECT_EQ(f.rule, feasibility_rule::offsets);
  // The offset of 5 plus two hyperperiods: 5 + 2 * 12 = 29.
  EXPECT_EQ(f.end, 29);
  f = interval((std::string(two) + "jitter = 1\n").c_str());
  EXPECT_TRUE(f.sample);
  // The periods are 2^62 - 1 and 2^62 - 2. Neighbouring numbers share no factor, so their least
  // common multiple is their product, near 2^124, which 64 bits cannot hold; the end must then be
  // empty and not a wrapped number.
  f = interval(
      "[[task]]\nname = \"a\"\nperiod = 4611686018427387903\nwcet = 1\n"
      "[[task]]\nname = \"b\"\nperiod = 4611686018427387902\nwcet = 1\n");
  EXPECT_FALSE(f.end.has_value());
}

// A task set carries no deadlines or rules for misses, so the conversion supplies them: each
// deadline is the period, and the miss and doomed rules are abort and core, unlike the run_on and
// run a model file gets by default.
TEST(ModelFromTaskSet, KeepsTheSetAndWritesTheCoreKeys) {
  // Filled by position: name, maximum time, then tasks as name, critical flag, period and
  // execution time. The 99 becomes the horizon unchanged, though the hyperperiod of 10 and 20 is
  // 20.
  task_set set{"S", 99, {{"x", true, 10, 3}, {"y", false, 20, 5}}};
  model m = model_from_task_set(set);
  EXPECT_EQ(m.name, "S");
  EXPECT_EQ(m.horizon, 99);
  EXPECT_EQ(m.on_miss, miss_rule::abort);
  EXPECT_EQ(m.on_doomed, doomed_rule::core);
  ASSERT_EQ(m.tasks.size(), 2u);
  EXPECT_EQ(m.tasks[0].deadline, 10);
  EXPECT_EQ(m.tasks[0].wcet, 3);
  EXPECT_TRUE(m.tasks[0].critical);
  EXPECT_EQ(m.tasks[1].period, 20);
}

}  // namespace
}  // namespace tickplan
