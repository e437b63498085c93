#include "analysis/analysis.h"

#include <gtest/gtest.h>

#include <compare>
#include <utility>
#include <vector>

#include "analysis/load_sum.h"
#include "analysis/response_time.h"

namespace tickplan {
namespace {

// A set of tasks given as (C, T) pairs, none HIGH unless marked.
task_set make_set(const std::vector<std::pair<int, int>>& tasks,
                  int max_time = 100, const std::string& high = "") {
  task_set set;
  set.name = "test";
  set.max_time = static_cast<int16_t>(max_time);
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    task_entry t;
    t.name = std::string("task ") + task_letter(i);
    t.critical = high.find(task_letter(i)) != std::string::npos;
    t.exec_time = static_cast<int16_t>(tasks[i].first);
    t.period = static_cast<int16_t>(tasks[i].second);
    set.tasks.push_back(t);
  }
  return set;
}

struct published_case {
  const char* what;
  std::vector<std::pair<int, int>> tasks;  // (C, T)
  std::vector<std::optional<int64_t>> response_times;
  bool rm_schedulable;
  const char* rm_verdict;
  bool edf_schedulable;
  const char* utilisation;
  bool hyperbolic;
  bool harmonic;
};

// Textbook and hand-checked sets: the exact answer against tickplan's
// single-precision verdict.
TEST(Analysis, PublishedAndHandCheckedSets) {
  std::optional<int64_t> none;
  // clang-format off
  const published_case cases[] = {
      {"above the bound for three tasks, still schedulable",
       {{1, 4}, {2, 6}, {3, 10}}, {1, 3, 10}, true, "may not be", true,
       "53/60", false, false},
      {"bound fails, response times 20, 50, 138",
       {{20, 100}, {30, 145}, {68, 150}}, {20, 50, 138}, true, "may not be",
       true, "1871/2175", false, false},
      {"second response time 8 past its period 7, EDF still fits",
       {{2, 5}, {4, 7}}, {2, 8}, false, "may not be", true, "34/35", false,
       false},
      {"hyperbolic product exactly 2", {{1, 2}, {1, 3}}, {1, 2}, true,
       "may not be", true, "5/6", true, false},
      {"harmonic at 100%", {{2, 4}, {2, 8}, {4, 16}}, {2, 4, 16}, true,
       "may not be", true, "1/1", false, true},
      {"exactly one in fractions, not in doubles",
       {{1, 5}, {2, 5}, {3, 10}, {1, 10}}, {1, 3, 9, 10}, true, "may not be",
       true, "1/1", false, true},
      {"above one: the last's fixed point 7 lies past its period",
       {{2, 4}, {3, 5}}, {2, 7}, false, "is not", false, "11/10", false,
       false},
      {"the tasks before the last use the whole processor",
       {{1, 2}, {2, 4}, {1, 8}}, {1, 4, none}, false, "is not", false,
       "9/8", false, true},
      {"load exactly at the bound of one task: tickplan -r says IS",
       {{5, 5}}, {5}, true, "is", true, "1/1", true, true},
      {"periods 2, 4, 6 are not harmonic: 4 does not divide 6",
       {{1, 2}, {1, 4}, {1, 6}}, {1, 2, 4}, true, "may not be", true,
       "11/12", false, false},
  };
  // clang-format on
  for (const published_case& c : cases) {
    SCOPED_TRACE(c.what);
    set_analysis a = analyze(make_set(c.tasks));
    EXPECT_EQ(a.rm.response_times, c.response_times);
    EXPECT_EQ(a.rm.schedulable, c.rm_schedulable);
    EXPECT_EQ(a.rm.verdict, c.rm_verdict);
    EXPECT_EQ(a.edf.schedulable, c.edf_schedulable);
    EXPECT_EQ(a.llf_schedulable, c.edf_schedulable);
    EXPECT_EQ(to_string(a.utilisation), c.utilisation);
    EXPECT_EQ(a.rm.hyperbolic, c.hyperbolic);
    EXPECT_EQ(a.rm.harmonic, c.harmonic);
  }
}

// Each task's recurrence starts from the sum of the execution times and
// ends at its fixed point.
TEST(Analysis, ResponseTimeIterationsEndAtTheFixedPoint) {
  set_analysis a = analyze(make_set({{1, 4}, {2, 6}, {3, 10}}));
  EXPECT_EQ(a.rm.iterations[0], (std::vector<int64_t>{1}));
  EXPECT_EQ(a.rm.iterations[1], (std::vector<int64_t>{3}));
  EXPECT_EQ(a.rm.iterations[2], (std::vector<int64_t>{6, 7, 9, 10}));
}

// A response time past the period is still the recurrence's least fixed
// point: with (2, 3) before it, (2, 5) goes 4, 6, 6.
TEST(Analysis, ResponseTimePastThePeriodIsReported) {
  set_analysis a = analyze(make_set({{2, 3}, {2, 5}}));
  EXPECT_EQ(a.rm.response_times[1], 6);
  EXPECT_EQ(a.rm.iterations[1], (std::vector<int64_t>{4, 6}));
  EXPECT_FALSE(a.rm.search_stopped[1]);
  EXPECT_FALSE(a.rm.schedulable);
  ASSERT_TRUE(a.rm.first_failure);
  EXPECT_EQ(a.rm.first_failure->tick, 5);
}

struct margin_case {
  const char* what;
  std::vector<std::pair<int, int>> tasks;  // (C, T)
  std::vector<std::optional<int>> rm_largest;
  const char* rm_factor;
  std::vector<int64_t> rm_scaled;
  std::vector<std::optional<int>> edf_largest;
  const char* edf_factor;
  std::vector<int64_t> edf_scaled;
};

// Margins and scaling factors worked by hand.
//
// (1,4), (2,6), (3,10): c's response time is exactly its period 10, so
// no task may grow under RM; at c's scheduling points 4, 6, 8, 10 the
// demand is 6, 7, 9, 10, so the factor is the most of t / W, 10/10. The
// spare utilisation 7/60 gives a floor(28/60) = 0, b floor(42/60) = 0 and
// c floor(70/60) = 1 more ticks under EDF.
//
// (20,100), (30,145), (68,150), response times 20, 50, 138: c may take 75
// (response 20 x 2 + 30 + 75 = 145, and 76 pushes it past 145 to 176); b
// 37 (c's response 68 + 40 + 37 = 145); a 23 (c's 68 + 46 + 30 = 144,
// while 24 gives 146 and then 176). c's demand at 100, 145, 150 is 118,
// 138, 168: the factor is 145/138, and floor(145/138 x 20, 30, 68) = 21,
// 31, 71. The spare utilisation 304/2175 adds floor(304 x T / 2175) = 13,
// 20, 20 ticks under EDF.
TEST(Analysis, MarginsAndScalingFactorsWorkedByHand) {
  std::optional<int> none;
  // clang-format off
  const margin_case cases[] = {
      {"(1,4), (2,6), (3,10)", {{1, 4}, {2, 6}, {3, 10}},
       {1, 2, 3}, "1/1", {1, 2, 3}, {1, 2, 4}, "60/53", {1, 2, 3}},
      {"response times 20, 50, 138", {{20, 100}, {30, 145}, {68, 150}},
       {23, 37, 75}, "145/138", {21, 31, 71}, {33, 50, 88}, "2175/1871",
       {23, 34, 79}},
      {"RM fails, EDF fits", {{2, 5}, {4, 7}},
       {none, none}, "7/8", {1, 3}, {2, 4}, "35/34", {2, 4}},  // b: 5/6, 7/8
      // b at 4 and 5: 4 / (2 + 3), 5 / (4 + 3).
      {"both fail", {{2, 4}, {3, 5}},
       {none, none}, "4/5", {1, 2}, {none, none}, "10/11", {1, 2}},
  };
  // clang-format on
  for (const margin_case& c : cases) {
    SCOPED_TRACE(c.what);
    task_set set = make_set(c.tasks);
    set_analysis a = analyze(set);
    for (std::size_t i = 0; i < c.tasks.size(); ++i) {
      EXPECT_EQ(a.rm.margins[i].largest_exec_time, c.rm_largest[i]);
      EXPECT_EQ(a.rm.margins[i].margin,
                c.rm_largest[i].value_or(c.tasks[i].first) - c.tasks[i].first);
      EXPECT_EQ(a.edf.margins[i].largest_exec_time, c.edf_largest[i]);
      EXPECT_EQ(a.edf.margins[i].margin,
                c.edf_largest[i].value_or(c.tasks[i].first) - c.tasks[i].first);
    }
    EXPECT_EQ(to_string(a.rm.scaling.factor), c.rm_factor);
    EXPECT_EQ(a.rm.scaling.exec_times, c.rm_scaled);
    EXPECT_EQ(to_string(a.edf.scaling.factor), c.edf_factor);
    EXPECT_EQ(a.edf.scaling.exec_times, c.edf_scaled);
  }
}

// MUF's margins belong to the critical set alone, kept as tickplan -m
// takes it, and keep its utilisation at most 1.
TEST(Analysis, MufMarginsOfTheCriticalSet) {
  set_analysis a = analyze(make_set({{1, 4}, {2, 6}, {3, 10}}, 100, "ac"));
  EXPECT_EQ(a.muf.critical_set, "ac");
  // 1/4 + 3/10 leaves 9/20: a floor(36/20) = 1 more, c floor(90/20) = 4.
  EXPECT_EQ(a.muf.margins[0].largest_exec_time, 2);
  EXPECT_EQ(a.muf.margins[1].largest_exec_time, std::nullopt);
  EXPECT_EQ(a.muf.margins[2].largest_exec_time, 7);
  EXPECT_EQ(a.muf.margins[2].margin, 4);

  a = analyze(make_set({{32766, 32767}, {1, 32766}}, 32765, "ab"));
  EXPECT_FALSE(a.muf.critical_fits);
  EXPECT_EQ(a.muf.margins[0].largest_exec_time, std::nullopt);
  EXPECT_EQ(a.muf.margins[0].margin, 0);
}

// Priority is by period, equal periods by letter, whatever the file order;
// the recurrence follows that order.
TEST(Analysis, PriorityOrderByPeriodThenLetter) {
  set_analysis a = analyze(make_set({{3, 10}, {1, 4}, {1, 10}, {1, 4}}));
  EXPECT_EQ(a.rm.order, "bdac");
  EXPECT_EQ(a.rm.response_times[0], 7);  // after b and d
  EXPECT_EQ(a.rm.response_times[2], 8);  // after b, d and a
}

// Rate Monotonic: only the tasks whose response time passes their period
// miss, and the first tick with failures is the least such period.
TEST(Analysis, RmFirstFailureIsTheLeastMissedPeriod) {
  set_analysis a = analyze(make_set({{2, 5}, {4, 7}}));
  ASSERT_TRUE(a.rm.first_failure);
  EXPECT_EQ(a.rm.first_failure->tick, 7);
  EXPECT_EQ(a.rm.first_failure->tasks, "b");
  EXPECT_FALSE(a.edf.first_failure);

  // c and d both miss at 6; b, of the same period, fits.
  a = analyze(make_set({{2, 3}, {1, 6}, {2, 6}, {1, 6}}));
  EXPECT_EQ(a.rm.response_times,
            (std::vector<std::optional<int64_t>>{2, 3, 12, std::nullopt}));
  ASSERT_TRUE(a.rm.first_failure);
  EXPECT_EQ(a.rm.first_failure->tick, 6);
  EXPECT_EQ(a.rm.first_failure->tasks, "cd");

  // The failure lies past MAXTIME.
  a = analyze(make_set({{2, 5}, {4, 7}}, 6));
  EXPECT_FALSE(a.rm.schedulable);
  EXPECT_FALSE(a.rm.first_failure);
}

// EDF: the first deadline at which the demand due by then exceeds it.
TEST(Analysis, EdfFirstFailureWhereDemandExceedsTime) {
  // Demand 1 at 2, 3 at 3 (not above 3), 6 at 4: the first above is 4.
  set_analysis a = analyze(make_set({{1, 2}, {2, 3}, {1, 4}}));
  EXPECT_EQ(to_string(a.utilisation), "17/12");
  ASSERT_TRUE(a.edf.first_failure);
  EXPECT_EQ(*a.edf.first_failure, 4);
  EXPECT_FALSE(a.llf_schedulable);

  a = analyze(make_set({{1, 2}, {2, 3}, {1, 4}}, 3));
  EXPECT_FALSE(a.edf.first_failure);
}

TEST(Analysis, HyperperiodAndItsCover) {
  // The deadlines at tick 60 are checked only when the run reaches it.
  set_analysis a = analyze(make_set({{1, 4}, {1, 6}, {1, 10}}, 60));
  EXPECT_EQ(a.hyperperiod, 60);
  EXPECT_TRUE(a.covers_hyperperiod);
  a = analyze(make_set({{1, 4}, {1, 6}, {1, 10}}, 59));
  EXPECT_FALSE(a.covers_hyperperiod);
}

// Twenty-four distinct primes below 32768: the hyperperiod leaves 64 bits
// and the utilisation's denominator is their product, held exactly.
TEST(Analysis, HugeHyperperiodAndExactUtilisation) {
  const int primes[] = {32749, 32719, 32717, 32713, 32707, 32693, 32687, 32653,
                        32647, 32633, 32621, 32611, 32609, 32603, 32587, 32579,
                        32573, 32569, 32563, 32561, 32537, 32533, 32531, 32507};
  std::vector<std::pair<int, int>> tasks;
  for (int p : primes) tasks.push_back({1, p});
  set_analysis a = analyze(make_set(tasks, 32506));
  EXPECT_FALSE(a.hyperperiod);
  EXPECT_FALSE(a.covers_hyperperiod);
  mpz_class product = 1;
  for (int p : primes) product *= p;
  EXPECT_EQ(a.utilisation.value().get_den(), product);
  EXPECT_GT(a.utilisation.value().get_den().get_str().size(), 100u);
  EXPECT_TRUE(a.rm.schedulable);
}

// Fractions: lowest terms, the slash always, percentages rounded half up.
TEST(Fraction, TextAndPercent) {
  EXPECT_EQ(to_string(fraction(6, 4)), "3/2");
  EXPECT_EQ(to_string(fraction(3, 3)), "1/1");
  EXPECT_EQ(to_string(fraction()), "0/1");
  EXPECT_EQ(to_string(fraction(1, 2) + fraction(1, 3)), "5/6");
  EXPECT_EQ(percent_text(fraction(1, 16)), "6.3");
  EXPECT_EQ(percent_text(fraction(3, 16)), "18.8");
  EXPECT_EQ(percent_text(fraction(3, 2000)), "0.2");
  EXPECT_EQ(percent_text(fraction(1, 32767)), "0.0");
  EXPECT_EQ(percent_text(fraction(1)), "100.0");
  EXPECT_EQ(percent_text(fraction(-1, 16)), "-6.3");
  EXPECT_EQ(percent_text(fraction(-1, 3000)), "0.0");
  EXPECT_LT(fraction(1, 3), fraction(34, 100));
  EXPECT_EQ(fraction(2, 4), fraction(1, 2));
}

// GMP's exact value of n / d.
mpq_class exact(int64_t n, int64_t d) {
  mpq_class q(mpz_class(static_cast<long>(n)), mpz_class(static_cast<long>(d)));
  q.canonicalize();
  return q;
}

// Fractions in machine integers and past them agree with GMP's on every
// operation, at and across the edge of 64 bits, either operand first.
TEST(Fraction, MachineIntegersAgreeWithGmpAcrossTheEdge) {
  const std::vector<std::pair<int64_t, int64_t>> values = {
      {0, 1},
      {1, 1},
      {-7, 3},
      {3, 32767},
      {INT64_MAX, 1},
      {-INT64_MAX, 1},
      {INT64_MIN, 1},
      {1, INT64_MAX},
      {INT64_MAX, INT64_MAX - 1},
      {INT64_MAX / 3, 2},
      {-(INT64_MAX / 2), 3},
      {4294967311, 4294967291},
      {-1, INT64_MIN},
  };
  for (auto [an, ad] : values) {
    for (auto [bn, bd] : values) {
      fraction a(an, ad);
      fraction b(bn, bd);
      mpq_class x = exact(an, ad);
      mpq_class y = exact(bn, bd);
      SCOPED_TRACE(to_string(a) + " and " + to_string(b));
      EXPECT_EQ(cmp((a + b).value(), x + y), 0);
      EXPECT_EQ(cmp((a - b).value(), x - y), 0);
      EXPECT_EQ(cmp((a * b).value(), x * y), 0);
      EXPECT_EQ(a < b, x < y);
      EXPECT_EQ(a == b, x == y);
      // The same value reached through GMP compares equal.
      EXPECT_EQ(a + b, fraction(mpq_class(x + y)));
      mpq_class sum = x + y;
      EXPECT_EQ(to_string(a + b),
                sum.get_num().get_str() + "/" + sum.get_den().get_str());
    }
    fraction a(an, ad);
    for (int64_t times : {int64_t{1}, int64_t{-3}, int64_t{1000}}) {
      mpz_class whole =
          exact(an, ad).get_num() * mpz_class(static_cast<long>(times));
      mpz_class q;
      mpz_fdiv_q(q.get_mpz_t(), whole.get_mpz_t(),
                 exact(an, ad).get_den_mpz_t());
      if (q.fits_slong_p()) {
        EXPECT_EQ(a.floor_times(times), q.get_si());
      }
    }
  }
}

// Sums of utilisations and products of (U + 1) kept over common multiples
// agree with GMP's reduced sums, within 128 bits and past them (24 co-prime
// periods near 32767), and against 1 and 2 at the exact edge.
TEST(LoadSum, ExactSumsAndProductsWithinAndPastMachineIntegers) {
  const std::vector<std::vector<std::pair<int64_t, int64_t>>> sets = {
      {{1, 2}, {1, 3}, {1, 6}},
      {{1, 2}, {1, 3}, {1, 7}},
      {{2, 4}, {0, 5}, {3, 6}},
      {{1, 1}},
      {{0, 1}},
      {{32749, 32749}, {1, 32719}},
      {{1, 32749},  {2, 32719},  {3, 32717},  {4, 32713},  {5, 32707},
       {6, 32693},  {7, 32687},  {8, 32653},  {9, 32647},  {10, 32633},
       {11, 32621}, {12, 32611}, {13, 32609}, {14, 32603}, {15, 32587},
       {16, 32579}, {17, 32573}, {18, 32569}, {19, 32563}, {20, 32561},
       {21, 32537}, {22, 32533}, {23, 32531}, {24, 32507}},
  };
  for (const auto& terms : sets) {
    load_sum sum;
    growth_product product;
    mpq_class exact_sum = 0;
    mpq_class exact_product = 1;
    for (auto [c, t] : terms) {
      sum.add(c, t);
      product.multiply(c, t);
      exact_sum += exact(c, t);
      exact_product *= exact(c, t) + 1;
      EXPECT_EQ(cmp(sum.value().value(), exact_sum), 0);
      EXPECT_EQ(sum.compare_with_one() < 0, exact_sum < 1);
      EXPECT_EQ(sum.compare_with_one() == 0, exact_sum == 1);
      EXPECT_EQ(cmp(product.value().value(), exact_product), 0);
      EXPECT_EQ(product.compare_with_two() <= 0, exact_product <= 2);
      EXPECT_EQ(product.compare_with_two() == 0, exact_product == 2);
    }
  }
  growth_product doubled;  // exactly 2, then just past it
  doubled.multiply(1, 1);
  EXPECT_EQ(doubled.compare_with_two(), std::strong_ordering::equal);
  doubled.multiply(1, 32767);
  EXPECT_EQ(doubled.compare_with_two(), std::strong_ordering::greater);
}

// MUF: single precision turns away the tenth of ten tenths, which fits
// exactly, and lets in a pair whose exact sum passes 1.
TEST(Analysis, MufCriticalSetInSinglePrecision) {
  std::vector<std::pair<int, int>> tenths(10, {1, 10});
  set_analysis a = analyze(make_set(tenths, 100, "abcdefghij"));
  EXPECT_EQ(a.muf.critical_set, "abcdefghi");
  EXPECT_EQ(a.muf.rejected, "j");
  EXPECT_EQ(to_string(a.muf.critical_utilisation), "9/10");
  EXPECT_TRUE(a.muf.critical_fits);
  EXPECT_EQ(a.muf.exact_critical_set, "abcdefghij");
  EXPECT_EQ(a.rm.verdict, "is not");  // 1.0000001 in single precision
  EXPECT_TRUE(a.rm.schedulable);

  a = analyze(make_set({{32766, 32767}, {1, 32766}}, 32765, "ab"));
  EXPECT_EQ(a.muf.critical_set, "ba");
  EXPECT_EQ(a.muf.rejected, "");
  EXPECT_EQ(to_string(a.muf.critical_utilisation), "1073643523/1073643522");
  EXPECT_FALSE(a.muf.critical_fits);
  EXPECT_EQ(a.muf.exact_critical_set, "b");
  EXPECT_FALSE(a.edf.schedulable);
  EXPECT_FALSE(a.edf.first_failure);  // demand first passes time at 32767
  EXPECT_EQ(a.rm.response_times[0], 32768);  // 32766 + ceil(R / 32766) x 1

  // Tasks that are not HIGH take no part, wherever they stand.
  a = analyze(make_set({{3, 4}, {1, 2}, {1, 4}}, 100, "bc"));
  EXPECT_EQ(a.muf.critical_set, "bc");
  EXPECT_EQ(to_string(a.muf.critical_utilisation), "3/4");
}

// Without a fixed point the search gives up at its step limit instead of
// running on; past the limit the value is beyond every 16-bit period.
TEST(ResponseTime, SearchStopsAtTheStepLimit) {
  task_entry task{"low", false, 10, 1};
  task_entry busy{"busy", false, 2, 2};
  response_time r = solve_response_time(task, {&busy});
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.value);
  EXPECT_EQ(r.iterations.size(), std::size_t{RESPONSE_STEP_LIMIT} + 1);
  EXPECT_GT(r.iterations.back(), 32767);
}

}  // namespace
}  // namespace tickplan
