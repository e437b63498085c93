#include "sweep/acceptance.h"

#include "gen/decimal.h"

namespace tickplan {

acceptance_tally empty_tally(const std::vector<double>& points) {
  acceptance_tally tally;
  tally.points = points;
  tally.accepted.assign(points.size(), {});
  tally.total.assign(points.size(), 0);
  return tally;
}

void count_row(acceptance_tally& tally, const set_row& row) {
  ++tally.total[row.point];
  for (std::size_t k = 0; k < TEST_COUNT; ++k) tally.accepted[row.point][k] += row.verdict.accepted[k];
}

std::string acceptance_csv(const acceptance_tally& tally) {
  std::string text = "point,test,accepted,total,ratio\n";
  for (std::size_t p = 0; p < tally.points.size(); ++p) {
    for (std::size_t k = 0; k < TEST_COUNT; ++k) {
      uint64_t total = tally.total[p];
      text += shortest_text(tally.points[p]) + "," + TEST_NAMES[k] + "," +
              std::to_string(tally.accepted[p][k]) + "," + std::to_string(total) + "," +
              (total == 0 ? std::string("0") : ratio_text(tally.accepted[p][k], total, 6)) + "\n";
    }
  }
  return text;
}

}  // namespace tickplan
