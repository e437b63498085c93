// Acceptance counts per utilisation point and test, acceptance.csv and
// weighted.csv.
#ifndef TICKPLAN_SWEEP_ACCEPTANCE_H_
#define TICKPLAN_SWEEP_ACCEPTANCE_H_

#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sweep/runner.h"

namespace tickplan {

/// What the sets of one point had: their exact utilisations, how many
/// covered their hyperperiod, and the redraws they needed.
struct point_sets {
  mpq_class sum = 0;    ///< of the exact utilisations
  mpq_class least = 0;  ///< meaningful once a set is counted
  mpq_class greatest = 0;
  uint64_t covering = 0;  ///< sets whose run covered their hyperperiod
  uint64_t redrawn = 0;
};

/// How many sets each test accepted at each point, of how many.
struct acceptance_tally {
  int n = 0;
  uint64_t seed = 0;
  std::vector<double> points;
  std::vector<std::array<uint64_t, TEST_COUNT>> accepted;  ///< per point
  /// Per point: the simulations that did not decide.
  std::vector<std::array<uint64_t, TEST_COUNT>> undecided;
  std::vector<uint64_t> total;   ///< per point
  std::vector<point_sets> sets;  ///< per point
};

/// An empty tally over the plan's points.
acceptance_tally empty_tally(const sweep_plan& plan);

/// Counts one set.
void count_row(acceptance_tally& tally, const set_row& row);

/// The Wilson score interval, at 95%, of `accepted` successes in `total`
/// trials (total > 0): {low, high}.
std::array<double, 2> wilson_interval(uint64_t accepted, uint64_t total);

/// Whether test `k`'s verdicts at the point are exact: an analysis always
/// is, a simulation when none of the point's sets is undecided.
bool exact_at(const acceptance_tally& tally, std::size_t point, std::size_t k);

/// The sets on which test `k` decided at the point.
uint64_t decided_at(const acceptance_tally& tally, std::size_t point,
                    std::size_t k);

/// The simulation runs of the tally: those with no miss that covered
/// their interval, those that ended in a miss, and the undecided.
struct simulation_runs {
  uint64_t covered = 0, missed = 0, undecided = 0;
};
simulation_runs count_simulation_runs(const acceptance_tally& tally);

/// The whole of acceptance.csv: point, test, accepted, total, ratio (over
/// the decided sets), then exact, n, seed, sets, the mean, least and
/// greatest exact utilisation, the ratio's interval, the redraws and the
/// undecided sets.
std::string acceptance_csv(const acceptance_tally& tally);

/// The whole of weighted.csv: for each test, the sum over points of the
/// point times its ratio over the decided sets, divided by the sum of the
/// points; a point where the test decided no set is left out of both.
std::string weighted_csv(const acceptance_tally& tally);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_ACCEPTANCE_H_
