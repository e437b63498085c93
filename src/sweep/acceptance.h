// Acceptance counts per utilisation point and test, and acceptance.csv.
#ifndef TICKPLAN_SWEEP_ACCEPTANCE_H_
#define TICKPLAN_SWEEP_ACCEPTANCE_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sweep/runner.h"

namespace tickplan {

/// How many sets each test accepted at each point, of how many.
struct acceptance_tally {
  std::vector<double> points;
  std::vector<std::array<uint64_t, TEST_COUNT>> accepted;  ///< per point
  std::vector<uint64_t> total;                             ///< per point
};

/// An empty tally over the points.
acceptance_tally empty_tally(const std::vector<double>& points);

/// Counts one set.
void count_row(acceptance_tally& tally, const set_row& row);

/// The whole of acceptance.csv: point, test, accepted, total, ratio.
std::string acceptance_csv(const acceptance_tally& tally);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_ACCEPTANCE_H_
