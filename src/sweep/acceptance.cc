/*
 * Gathers simulation and analysis verdicts into per-point counts and turns them into two CSV
 * texts. A tally starts in empty_tally, which fixes its points, takes one count_row call per set,
 * and is then only read by the functions that report on it. Ratios are taken over the decided
 * sets, so undecided ones shrink the denominator instead of counting as failures. Utilisations and
 * weighted sums stay exact GMP fractions until they are printed; only the confidence interval is
 * computed in floating point.
 */
#include "sweep/acceptance.h"

#include <charconv>
#include <cmath>

#include "numtext/decimal.h"
#include "numtext/numtext.h"

namespace tickplan {

namespace {

// The normal quantile of 0.975.
constexpr double Z95 = 1.959963984540054;

// A value in [0, 1] with six decimals.
std::string six_places(double value) {
  // A value in [0, 1] needs eight characters here, so the conversion cannot run out of room.
  // to_chars writes no terminator, hence the string is built from the end pointer.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                              std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

// The value that a point's shortest text stands for, so that 0.05 counts
// as 1/20 and not as the double nearest it.
mpq_class point_value(double point) {
  std::string text = shortest_text(point);
  std::size_t dot = text.find('.');
  // Must come before the test for a missing dot: "1e-05" has none either, and GMP would reject it
  // as an integer. Such a point keeps the double's exact binary value.
  if (text.find('e') != std::string::npos) return mpq_class(point);
  if (dot == std::string::npos) return mpq_class(text, 10);
  // For "0.05" the digits are "005" and the scale 10^2, giving 5/100, reduced to 1/20. The
  // explicit base 10 keeps the leading zeros from meaning octal.
  std::string digits = text.substr(0, dot) + text.substr(dot + 1);
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10,
                static_cast<unsigned long>(text.size() - dot - 1));
  mpq_class value(mpz_class(digits, 10), scale);
  value.canonicalize();
  return value;
}

}  // namespace

acceptance_tally empty_tally(const sweep_plan& plan) {
  acceptance_tally tally;
  tally.n = plan.shape.n;
  tally.seed = plan.seed;
  tally.points = sweep_points(plan);
  // Each per-point vector gets the length of points, because count_row indexes them by the row's
  // point without growing them.
  tally.accepted.assign(tally.points.size(), {});
  tally.undecided.assign(tally.points.size(), {});
  tally.total.assign(tally.points.size(), 0);
  tally.sets.assign(tally.points.size(), {});
  return tally;
}

void count_row(acceptance_tally& tally, const set_row& row) {
  point_sets& s = tally.sets[row.point];
  // GMP compares and adds fractions correctly only in lowest terms, so the parsed text is reduced
  // first.
  mpq_class u(row.verdict.utilisation, 10);
  u.canonicalize();
  // The first set replaces the initial zeros, which would otherwise stay as the least. This reads
  // total as it was before this set, so the increment has to follow both comparisons.
  if (tally.total[row.point] == 0 || u < s.least) s.least = u;
  if (tally.total[row.point] == 0 || u > s.greatest) s.greatest = u;
  s.sum += u;
  s.covering += row.verdict.covers_hyperperiod;
  s.redrawn += row.redrawn;
  ++tally.total[row.point];
  for (std::size_t k = 0; k < TEST_COUNT; ++k) {
    tally.accepted[row.point][k] += row.verdict.accepted[k];
    tally.undecided[row.point][k] += row.verdict.undecided[k];
  }
}

std::array<double, 2> wilson_interval(uint64_t accepted, uint64_t total) {
  double n = static_cast<double>(total);
  double p = static_cast<double>(accepted) / n;
  double z2 = Z95 * Z95;
  double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  double half =
      Z95 / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  // The exact bounds lie within [0, 1]; clamping removes rounding residue, which could otherwise
  // print as "-0.000000". For 0 accepted of 10, centre and half are both about 0.1388, giving
  // roughly {0, 0.2775}.
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

bool exact_at(const acceptance_tally& tally, std::size_t point, std::size_t k) {
  return tally.undecided[point][k] == 0;
}

uint64_t decided_at(const acceptance_tally& tally, std::size_t point,
                    std::size_t k) {
  // Unsigned subtraction, which relies on a test being undecided at most once per counted set.
  return tally.total[point] - tally.undecided[point][k];
}

simulation_runs count_simulation_runs(const acceptance_tally& tally) {
  simulation_runs runs;
  for (std::size_t p = 0; p < tally.points.size(); ++p) {
    for (std::size_t k = FIRST_SIMULATION; k < TEST_COUNT; ++k) {
      runs.covered += tally.accepted[p][k];
      runs.undecided += tally.undecided[p][k];
      // What was decided but not accepted is a miss, so each set counts once per simulation test
      // across the three sums.
      runs.missed += decided_at(tally, p, k) - tally.accepted[p][k];
    }
  }
  return runs;
}

std::string acceptance_csv(const acceptance_tally& tally) {
  std::string text =
      "point,test,accepted,total,ratio,exact,n,seed,sets,utilisation_mean,utilisation_least,utilisation_greatest,ci_low,ci_high,redrawn,undecided\n";
  for (std::size_t p = 0; p < tally.points.size(); ++p) {
    uint64_t total = tally.total[p];
    const point_sets& s = tally.sets[p];
    std::string sets_part = "," + std::to_string(tally.n) + "," +
                            std::to_string(tally.seed) + "," +
                            std::to_string(total) + ",";
    // Two commas leave the mean, least and greatest fields empty, keeping the columns aligned and
    // avoiding a division by zero.
    if (total == 0) {
      sets_part += ",,";
    } else {
      mpq_class mean = s.sum / mpq_class(static_cast<unsigned long>(total));
      sets_part += decimal_text(mean, 6) + "," + decimal_text(s.least, 6) +
                   "," + decimal_text(s.greatest, 6);
    }
    for (std::size_t k = 0; k < TEST_COUNT; ++k) {
      uint64_t accepted = tally.accepted[p][k];
      uint64_t decided = decided_at(tally, p, k);
      // No sets at all keep the "0" they always had; sets of which none
      // decided have no ratio.
      std::string ratio = total == 0     ? std::string("0")
                          : decided == 0 ? std::string()
                                         : ratio_text(accepted, decided, 6);
      text += shortest_text(tally.points[p]) + "," + TEST_NAMES[k] + "," +
              std::to_string(accepted) + "," + std::to_string(total) + "," +
              ratio + "," + (exact_at(tally, p, k) ? "1" : "0") + sets_part +
              ",";
      // Without decided sets the interval would divide by zero, so both of its fields stay empty.
      if (decided == 0) {
        text += ",";
      } else {
        std::array<double, 2> ci = wilson_interval(accepted, decided);
        text += six_places(ci[0]) + "," + six_places(ci[1]);
      }
      text += "," + std::to_string(s.redrawn) + "," +
              std::to_string(tally.undecided[p][k]) + "\n";
    }
  }
  return text;
}

std::string weighted_csv(const acceptance_tally& tally) {
  std::string text = "test,weighted\n";
  for (std::size_t k = 0; k < TEST_COUNT; ++k) {
    // Exact sums: each point and ratio as the fractions they stand for.
    mpq_class sum_u = 0, sum_weighted = 0;
    for (std::size_t p = 0; p < tally.points.size(); ++p) {
      uint64_t decided = decided_at(tally, p, k);
      // Skipping before either sum grows keeps the point's weight out of the divisor too.
      if (decided == 0) continue;
      mpq_class u = point_value(tally.points[p]);
      mpq_class ratio(static_cast<unsigned long>(tally.accepted[p][k]),
                      static_cast<unsigned long>(decided));
      ratio.canonicalize();
      sum_u += u;
      sum_weighted += u * ratio;
    }
    // With ratio 1 at point 0.5 and 1/2 at point 1, this is (0.5 + 0.5) / 1.5 = 2/3. A zero
    // divisor, as when no point had a decided set, prints "0".
    text += std::string(TEST_NAMES[k]) + "," +
            (sum_u == 0 ? std::string("0")
                        : decimal_text(sum_weighted / sum_u, 6)) +
            "\n";
  }
  return text;
}

}  // namespace tickplan
