#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <set>
#include <string>

#include "../support/harness.h"
#include "driver/simulate.h"
#include "gen/generate.h"
#include "gen/max_time.h"
#include "gen/program.h"
#include "gen/random.h"
#include "gen/reach.h"
#include "gen/uunifast.h"
#include "gen/writer.h"
#include "numtext/decimal.h"
#include "taskset/fail.h"
#include "taskset/loader.h"

namespace tickplan {
namespace {

// The published splitmix64 sequence from state 1234567: each output is the
// mix of the state advanced once more.
TEST(GenRandomTest, SplitmixMatchesThePublishedSequence) {
  const uint64_t expected[] = {6457827717110365317ULL, 3203168211198807973ULL,
                               9817491932198370423ULL};
  uint64_t state = 1234567;
  for (uint64_t value : expected) {
    EXPECT_EQ(splitmix64(state), value);
    state += 0x9e3779b97f4a7c15ULL;
  }
}

TEST(GenRandomTest, DrawsStayInTheirRangesAndReachBothEnds) {
  random_source random(7);
  bool low = false, high = false;
  for (int k = 0; k < 20000; ++k) {
    double u = random.unit();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    int64_t v = random.between(3, 9);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 9);
    low = low || v == 3;
    high = high || v == 9;
  }
  EXPECT_TRUE(low && high);
}

// Over many draws each share's mean is U/n to within five standard errors
// (from the sample's own spread), the shares sum to U before rounding, and
// up to U = 1 no vector is ever discarded.
TEST(GenUunifastTest, SharesAverageUOverNSumToUAndNeverDiscardUpToOne) {
  struct point {
    int n;
    double u;
  };
  for (point p : {point{2, 0.5}, point{8, 0.75}, point{8, 1.0}, point{24, 1.0},
                  point{4, 2.5}}) {
    SCOPED_TRACE("n=" + std::to_string(p.n) + " U=" + std::to_string(p.u));
    random_source random(42);
    const int draws = 20000;
    std::vector<double> sum(static_cast<std::size_t>(p.n)), squares(sum.size());
    int discarded = 0;
    for (int k = 0; k < draws; ++k) {
      uunifast_draw d = uunifast_discard(p.n, p.u, random);
      ASSERT_TRUE(d.shares);
      discarded += d.discarded;
      EXPECT_NEAR(std::accumulate(d.shares->begin(), d.shares->end(), 0.0), p.u,
                  1e-12);
      for (std::size_t i = 0; i < sum.size(); ++i) {
        ASSERT_GE((*d.shares)[i], 0.0);
        ASSERT_LE((*d.shares)[i], 1.0);
        sum[i] += (*d.shares)[i];
        squares[i] += (*d.shares)[i] * (*d.shares)[i];
      }
    }
    if (p.u <= 1.0)
      EXPECT_EQ(discarded, 0);
    else
      EXPECT_GT(discarded, 0);
    for (std::size_t i = 0; i < sum.size(); ++i) {
      double mean = sum[i] / draws;
      double sd = std::sqrt(squares[i] / draws - mean * mean);
      EXPECT_NEAR(mean, p.u / p.n, 5 * sd / std::sqrt(double{draws}))
          << "share " << i;
    }
  }
}

TEST(GenUunifastTest, GivesUpWhenNoVectorCanFit) {
  random_source random(1);
  uunifast_draw d = uunifast_discard(4, 4.0, random, 1000);
  EXPECT_FALSE(d.shares);
  EXPECT_EQ(d.discarded, 1000);
}

// The default MAXTIME against a direct search: the hyperperiod when it
// keeps every deadline at most 32767, otherwise the largest run that does.
TEST(GenMaxTimeTest, HyperperiodWhereItFitsElseTheLongestRun) {
  auto fits = [](int m, const std::vector<int>& periods) {
    if (m > 32766) return false;
    for (int p : periods)
      if (last_deadline(m, p) > 32767) return false;
    return true;
  };
  std::vector<std::vector<int>> cases = {
      {10, 20, 50}, {195, 156, 31}, {997, 991},      {32767},
      {1},          {16384},        {1000, 999, 998}};
  for (const std::vector<int>& periods : cases) {
    int m = default_max_time(periods);
    ASSERT_TRUE(fits(m, periods));
    int64_t h = 1;
    for (int p : periods) h = std::lcm(h, int64_t{p});
    if (fits(static_cast<int>(std::min<int64_t>(h, 40000)), periods))
      EXPECT_EQ(m, h);
    else
      EXPECT_FALSE(fits(m + 1, periods));
  }
  EXPECT_EQ(default_max_time({10, 20, 50}), 100);
  EXPECT_EQ(default_max_time({32767}), 32766);
  EXPECT_EQ(default_max_time({16384}), 16384 - 1);
}

TEST(GenMaxTimeTest, AGivenMaxtimeIsCheckedAgainstEveryPeriodOfTheRange) {
  EXPECT_FALSE(period_past_range(31767, {10, 1000}));
  EXPECT_EQ(period_past_range(32000, {10, 1000}), 800);
  EXPECT_FALSE(period_past_range(32766, {1, 1}));
}

std::string temp_path(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("tickplan-gen-" + std::to_string(getpid()) + "-" + name))
      .string();
}

// Sets over a spread of options: each written file reads back as the same
// set with no error, keeps 1 <= C <= T, a name within 50 characters and a
// MAXTIME that keeps every deadline in range, and runs under all four
// policies without a refusal.
TEST(GenSetTest, EveryFileReadsBackAndRunsUnderEveryPolicy) {
  std::vector<gen_options> table;
  for (int n : {1, 8, 24}) {
    for (double u : {0.05, 0.75, 1.0, 1.2}) {
      if (u > n) continue;
      gen_options o;
      o.n = n;
      o.utilisation = u;
      table.push_back(o);
    }
  }
  gen_options wide;
  wide.n = 24;
  wide.utilisation = 11.5;
  wide.periods = {1, 32767};
  wide.seed = UINT64_MAX;
  wide.index = MAX_SET_INDEX;
  table.push_back(wide);
  gen_options ones = wide;
  ones.n = 1;
  ones.periods = {1, 1};
  ones.utilisation = 1;
  ones.index = 1;
  table.push_back(ones);
  gen_options uniform = table[5];
  uniform.spread = period_spread::uniform;
  uniform.max_time = 500;
  uniform.high_share = 1.0;
  table.push_back(uniform);

  std::string path = temp_path("set.tp");
  sim_options quiet{.timeline = false, .jobs = false, .all_events = false};
  for (gen_options o : table) {
    for (uint64_t k = 0; k < 12; ++k, o.seed += 1) {
      generated_set made = generate_set(o).made;
      SCOPED_TRACE(gen_command(o));
      ASSERT_LE(made.set.name.size(), 50u);
      ASSERT_GE(made.set.max_time, 0);
      for (const task_entry& t : made.set.tasks) {
        ASSERT_GE(t.exec_time, 1);
        ASSERT_LE(t.exec_time, t.period);
        ASSERT_LE(last_deadline(made.set.max_time, t.period), 32767);
      }
      testing::write_file(path,
                          task_set_text(made.set, "made by " + gen_command(o)));
      task_set back;
      ASSERT_NO_THROW(back = read_task_set(path.c_str()));
      EXPECT_EQ(back.name, made.set.name);
      EXPECT_EQ(back.max_time, made.set.max_time);
      ASSERT_EQ(back.tasks.size(), made.set.tasks.size());
      for (std::size_t i = 0; i < back.tasks.size(); ++i) {
        EXPECT_EQ(back.tasks[i].name, made.set.tasks[i].name);
        EXPECT_EQ(back.tasks[i].critical, made.set.tasks[i].critical);
        EXPECT_EQ(back.tasks[i].period, made.set.tasks[i].period);
        EXPECT_EQ(back.tasks[i].exec_time, made.set.tasks[i].exec_time);
      }
      for (char letter : std::string("relm"))
        ASSERT_NO_THROW(simulate(back, letter, quiet)) << letter;
    }
  }
  std::filesystem::remove(path);
}

TEST(GenSetTest, HighShareMarksThatManyTasks) {
  gen_options o;
  o.n = 10;
  for (double share : {0.0, 0.25, 0.5, 1.0}) {
    o.high_share = share;
    task_set set = generate_set(o).made.set;
    long high = std::count_if(set.tasks.begin(), set.tasks.end(),
                              [](const task_entry& t) { return t.critical; });
    EXPECT_EQ(high, std::lround(share * 10));
  }
}

TEST(GenSetTest, NameStaysWithinFiftyCharactersForTheLongestInputs) {
  gen_options o;
  o.n = 24;
  o.utilisation = 0.000123456789;
  o.seed = UINT64_MAX;
  o.index = MAX_SET_INDEX;
  o.periods = {32767, 32767};
  task_set set = generate_set(o).made.set;
  EXPECT_EQ(set.name, "n24 U0.00012 u0.0007 s18446744073709551615 #999999");
}

// Runs tickplan-gen in this process; returns its status, and its standard
// output in `out_text`.
int run_gen(const std::vector<std::string>& args, std::string& out_text) {
  testing::captured_program run =
      testing::run_capturing("tickplan-gen", args, SIZE_MAX, gen_program);
  out_text = run.out;
  return run.status;
}

// File K of a batch in `dir`: set-0001.tp, set-0002.tp, ...
std::string batch_file(const std::string& dir, uint64_t index) {
  std::string digits = std::to_string(index);
  return dir + "/set-" + std::string(4 - digits.size(), '0') + digits + ".tp";
}

// The program's batch: --index K alone remakes file K of a --count batch,
// byte for byte. Sets that needed redraws are remade alone just the same:
// the redraws come from the set's own stream, not from the batch's.
TEST(GenProgramTest, IndexAloneRemakesOneFileOfABatch) {
  struct batch_case {
    std::vector<std::string> shape;  ///< every option but the batch's
    int n;                           ///< the same shape, for generate_set
    double utilisation;
    uint64_t seed;
    period_range periods;
    uint64_t count;
    std::vector<uint64_t> indices;  ///< the files remade alone
    uint64_t least_redrawn;         ///< over those sets
  };
  const batch_case cases[] = {
      {{"-n", "5", "-u", "0.9", "--seed", "9"}, 5, 0.9, 9, {}, 12, {11}, 0},
      {{"-n", "8", "-u", "0.05", "--periods", "10:1000", "--seed", "4"},
       8,
       0.05,
       4,
       {10, 1000},
       6,
       {1, 2, 3, 4, 5, 6},
       7},
  };
  for (const batch_case& c : cases) {
    std::string dir = temp_path("batch");
    std::string line;
    for (const std::string& a : c.shape) line += a + " ";
    SCOPED_TRACE(line);
    std::string out;
    std::vector<std::string> batch = c.shape;
    batch.insert(batch.end(),
                 {"--count", std::to_string(c.count), "--out", dir});
    ASSERT_EQ(run_gen(batch, out), 0);
    EXPECT_TRUE(std::filesystem::exists(batch_file(dir, 1)));
    EXPECT_TRUE(std::filesystem::exists(batch_file(dir, c.count)));
    gen_options o;
    o.n = c.n;
    o.utilisation = c.utilisation;
    o.seed = c.seed;
    o.periods = c.periods;
    uint64_t redrawn = 0;
    for (uint64_t index : c.indices) {
      o.index = index;
      redrawn += generate_set(o).made.redrawn;
      std::vector<std::string> alone = c.shape;
      alone.insert(alone.end(), {"--index", std::to_string(index)});
      ASSERT_EQ(run_gen(alone, out), 0);
      EXPECT_EQ(out, testing::read_file(batch_file(dir, index))) << index;
      EXPECT_NE(out,
                testing::read_file(batch_file(dir, index == 1 ? 2 : index - 1)))
          << index;
    }
    EXPECT_GE(redrawn, c.least_redrawn);
    std::filesystem::remove_all(dir);
  }
}

TEST(GenProgramTest, BadValuesEndWithStatusTwo) {
  const std::vector<std::vector<std::string>> table = {
      {"-n", "0", "-u", "0.5"},
      {"-n", "25", "-u", "0.5"},
      {"-n", "4", "-u", "0"},
      {"-n", "4", "-u", "4.01"},
      {"-n", "4", "-u", "inf"},
      {"-n", "4", "-u", "0.5", "--high", "1.5"},
      {"-n", "4", "-u", "0.5", "--periods", "10"},
      {"-n", "4", "-u", "0.5", "--periods", "20:10"},
      {"-n", "4", "-u", "0.5", "--periods", "1:32768"},
      {"-n", "4", "-u", "0.5", "--maxtime", "-1"},
      {"-n", "4", "-u", "0.5", "--maxtime", "32767"},
      {"-n", "4", "-u", "0.5", "--seed", "x"},
      {"-n", "4", "-u", "0.5", "--count", "2"},
      {"-n", "4", "-u", "0.5", "--index", "0"},
      {"-u", "0.5"},
      {"-n", "3", "-u", "3"},
      {"-n", "24", "-u", "0.05", "--periods", "10:1000"},
      {"-n", "4", "-u", "0.5", "--tolerance", "0"},
      {"-n", "4", "-u", "0.5", "--tolerance", "1.5"},
      {"-n", "4", "-u", "0.5", "--tolerance", "nan"},
      {"-n", "4", "-u", "0.5", "--hyperperiod", "0"},
      {"-n", "4", "-u", "0.5", "--hyperperiod", "32767"},
      {"-n", "4", "-u", "0.5", "--hyperperiod", "600", "--maxtime", "600"},
      {"-n", "4", "-u", "0.5", "--hyperperiod", "97", "--periods", "10:50"},
      {"-n", "4", "-u", "0.5", "--hyperperiod", "30000", "--periods",
       "10:10000"},
  };
  for (const auto& args : table) {
    std::string out;
    std::string line;
    for (const std::string& a : args) line += a + " ";
    EXPECT_EQ(run_gen(args, out), 2) << line;
    EXPECT_EQ(out, "");
  }
}

// The exact utilisation of a set, from its tasks alone.
mpq_class utilisation_of(const task_set& set) {
  mpq_class total;
  for (const task_entry& t : set.tasks) {
    mpq_class share(t.exec_time, t.period);
    share.canonicalize();
    total += share;
  }
  return total;
}

// One row of the generator's table: the options that differ from the
// defaults.
struct shape_case {
  int n;
  double point;
  period_range periods;
  double tolerance;
  period_spread spread = period_spread::log_uniform;
  std::optional<int> hyperperiod = std::nullopt;
  bool at_most = false;
};

gen_options options_of(const shape_case& c) {
  gen_options o;
  o.n = c.n;
  o.utilisation = c.point;
  o.periods = c.periods;
  o.tolerance = c.tolerance;
  o.spread = c.spread;
  o.hyperperiod = c.hyperperiod;
  o.at_most = c.at_most;
  return o;
}

// Every set of every row that passes the check up front lies within the
// tolerance of its point, counted exactly from its tasks against the point
// as written in decimal, whatever rounding and the clamp to one tick did;
// with a hyperperiod every period divides H and MAXTIME is H. The rows
// span the least and greatest points, coarse and fine periods, both
// spreads and a tolerance tight enough to need the correction; with
// --at-most, no set lies above its point.
TEST(GenToleranceTest, EverySetLiesWithinTheToleranceOfItsPoint) {
  const std::vector<shape_case> table = {
      {8, 0.05, {100, 10000}, 0.005},
      {24, 0.05, {100, 10000}, 0.005},
      {24, 1.2, {100, 10000}, 0.005},
      {8, 0.05, {10, 1000}, 0.005},
      {24, 0.5, {10, 1000}, 0.005},
      {24, 0.6, {10, 1000}, 0.0001},
      {1, 0.33, {2, 9}, 0.01},
      {4, 2.2, {3, 12}, 0.02, period_spread::uniform},
      {24, 12, {100, 10000}, 0.005},
      {3, 2.9, {100, 10000}, 0.001},
      {2, 0.15, {10, 40}, 0.005},
      {8, 0.9, {10, 1000}, 0.005, period_spread::log_uniform, 2520},
      {24, 1.0, {10, 2000}, 0.002, period_spread::uniform, 30240},
      {5, 0.7, {1, 100}, 0.01, period_spread::log_uniform, 64},
      {8, 1.0, {100, 10000}, 0.005, period_spread::log_uniform, {}, true},
      {24, 1.0, {10, 1000}, 0.0001, period_spread::log_uniform, {}, true},
      {3, 2, {5, 60}, 0.01, period_spread::uniform, {}, true},
      {6, 1.0, {10, 2000}, 0.005, period_spread::log_uniform, 21600, true},
      {2, 0.6, {2, 9}, 0.05, period_spread::log_uniform, {}, true},
  };
  for (const shape_case& c : table) {
    gen_options o = options_of(c);
    SCOPED_TRACE(gen_command(o));
    ASSERT_EQ(point_refusal(o, "-u"), "");
    mpq_class point = decimal_value(c.point),
              tolerance = decimal_value(c.tolerance);
    uint64_t redrawn = 0;
    for (o.index = 1; o.index <= 60; ++o.index) {
      gen_outcome made = generate_set(o);
      ASSERT_EQ(made.status, 0) << made.message;
      mpq_class u = utilisation_of(made.made.set);
      ASSERT_LE(abs(u - point), tolerance)
          << "set " << o.index << ": " << u.get_d();
      if (c.at_most) {
        ASSERT_LE(u, point) << "set " << o.index << ": " << u.get_d();
      }
      EXPECT_EQ(u, made.made.utilisation);
      redrawn += made.made.redrawn;
      for (const task_entry& t : made.made.set.tasks) {
        ASSERT_TRUE(t.exec_time >= 1 && t.exec_time <= t.period);
        ASSERT_TRUE(t.period >= c.periods.min && t.period <= c.periods.max);
        if (c.hyperperiod) {
          ASSERT_EQ(*c.hyperperiod % t.period, 0) << t.period;
        }
      }
      if (c.hyperperiod) {
        ASSERT_EQ(made.made.set.max_time, *c.hyperperiod);
      }
    }
    EXPECT_LT(redrawn, 60u * 1000)
        << "more redraws than the check up front allows";
  }
}

// Points out of reach are refused with the least and the greatest
// utilisation reachable, and a --periods range where one exists; the
// suggested range is then taken as it is and reaches the point.
TEST(GenReachTest, OutOfReachPointsNameTheirLimitsAndARangeThatReachesThem) {
  struct refusal {
    shape_case shape;
    std::vector<std::string> says;
    bool has_range;
  };
  const std::vector<refusal> table = {
      {{3, 3, {100, 10000}, 0.005},
       {"-u 3 with 3 tasks is out of reach", "only up to 2.908 with 3 tasks",
        "from 0.0003 to 2.908"},
       false},
      {{2, 2, {1, 1}, 0.005}, {"only up to 1.998", "from 2 to 1.998"}, false},
      {{24, 0.001, {10, 1000}, 0.005},
       {"-u 0.001 with 24 tasks is out of reach within --tolerance 0.005",
        "with periods up to 1000", "from 0.024 to 12.046",
        "--periods 6858:32767 would reach it"},
       true},
      {{24, 0.05, {10, 1000}, 0.005},
       {"only 0 of 4096 trial draws", "from 0.024 to 12.046",
        "--periods 458:32767 would reach it"},
       true},
      {{4, 1.31, {1, 5}, 0.001},
       {"only 0 of 4096 trial draws", "would reach it"},
       true},
      {{24, 0.0001, {100, 32767}, 0.005},
       {"from 0.0007 to 12.046", "--periods 9231:32767 would reach it"},
       true},
      {{4, 1.3, {1, 100}, 0.005, period_spread::log_uniform, 12},
       {"from the 6 divisors of --hyperperiod 12 in --periods 1:100",
        "from 0.3333 to 3.636"},
       false},
  };
  for (const refusal& r : table) {
    gen_options o = options_of(r.shape);
    std::string message = point_refusal(o, "-u");
    SCOPED_TRACE(message);
    for (const std::string& part : r.says)
      EXPECT_NE(message.find(part), std::string::npos) << part;
    std::size_t at =
        message.find("--periods ", message.rfind(';') == std::string::npos
                                       ? message.size()
                                       : message.rfind(';'));
    EXPECT_EQ(at != std::string::npos, r.has_range);
    if (at == std::string::npos) continue;
    int low = 0, high = 0;
    ASSERT_EQ(std::sscanf(message.c_str() + at, "--periods %d:%d", &low, &high),
              2);
    o.periods = {low, high};
    EXPECT_EQ(point_refusal(o, "-u"), "") << low << ":" << high;
    EXPECT_EQ(generate_set(o).status, 0);
  }
}

// The share of UUniFast vectors that fit, against its count over draws,
// on both sides of n / 2 where the formula turns to its mirror image.
TEST(GenReachTest, UunifastAcceptanceMatchesItsDraws) {
  struct point {
    int n;
    double u;
  };
  for (point p : {point{3, 1.4}, point{3, 2.5}, point{8, 3.0}, point{8, 5.5},
                  point{24, 8.0}, point{2, 1.998}}) {
    random_source random(5);
    const int draws = 40000;
    int fits = 0;
    for (int k = 0; k < draws; ++k) {
      std::vector<double> shares = uunifast(p.n, p.u, random);
      fits += std::all_of(shares.begin(), shares.end(),
                          [](double s) { return s <= 1.0; });
    }
    double expected = uunifast_acceptance(p.n, p.u);
    double sd = std::sqrt(expected * (1 - expected) / draws);
    EXPECT_NEAR(static_cast<double>(fits) / draws, expected, 5 * sd + 1e-4)
        << p.n << " " << p.u;
  }
  EXPECT_EQ(uunifast_limit(1), 1);
  EXPECT_EQ(uunifast_limit(2), 1.998);
  EXPECT_GE(uunifast_acceptance(24, uunifast_limit(24)),
            UUNIFAST_MIN_ACCEPTANCE);
  EXPECT_LT(uunifast_acceptance(24, uunifast_limit(24) + 0.001),
            UUNIFAST_MIN_ACCEPTANCE);
}

// Periods among H's divisors: every divisor in the range turns up, none
// outside it, under both spreads.
TEST(GenPeriodsTest, DivisorsOfTheHyperperiodAllTurnUp) {
  period_range range{10, 400};
  std::vector<int> divisors = divisors_within(720, range);
  EXPECT_EQ(divisors,
            (std::vector<int>{10, 12, 15, 16, 18, 20,  24,  30,  36,  40, 45,
                              48, 60, 72, 80, 90, 120, 144, 180, 240, 360}));
  for (period_spread spread :
       {period_spread::log_uniform, period_spread::uniform}) {
    random_source random(3);
    std::set<int> seen;
    for (int k = 0; k < 20000; ++k)
      seen.insert(draw_divisor(divisors, range, spread, random));
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.end()), divisors);
  }
}

}  // namespace
}  // namespace tickplan
