/*
 * Turns a sweep_plan into utilisation points, set counts and the generator options of each set.
 * sweep_set_options joins the parts: it takes the point's options and sets a seed mixed from the
 * sweep seed, the point's key and the set's index. A change to point_key or sweep_set_seed
 * therefore changes which sets a given command line makes.
 */
#include "sweep/plan.h"

#include <algorithm>
#include <cmath>

#include "gen/random.h"
#include "numtext/numtext.h"

namespace tickplan {

std::vector<double> sweep_points(const sweep_plan& plan) {
  std::vector<double> points;
  double span = (plan.to - plan.from) / plan.step;
  // The small addend keeps a quotient just under a whole number from losing the last point: 0.05
  // to 1.2 by 0.05 is 23 steps, so 24 points. The step must be above 0 and `to` not below `from`.
  auto count = static_cast<uint64_t>(std::floor(span + 1e-9)) + 1;
  for (uint64_t k = 0; k < count; ++k) {
    // Multiplying afresh for each point keeps rounding errors from adding up.
    double exact = plan.from + static_cast<double>(k) * plan.step;
    points.push_back(std::min(rounded_point(exact), plan.to));
  }
  return points;
}

uint64_t total_sets(const sweep_plan& plan, std::size_t points) {
  return plan.sets * points;
}

uint64_t shard_sets(const sweep_plan& plan, std::size_t points) {
  uint64_t total = total_sets(plan, points);
  // Also keeps the unsigned subtraction below from wrapping.
  if (plan.shard.index >= total) return 0;
  // Division rounded up: 10 sets in 3 shards give 4, 3 and 3.
  return (total - plan.shard.index + plan.shard.count - 1) / plan.shard.count;
}

double rounded_point(double point) {
  return std::round(point * 1e9) / 1e9;
}

// The default grid's points are numbered as the default sweep numbers
// them, so that its sets keep the seeds they always had; no other value
// can meet one of those numbers.
uint64_t point_key(double point) {
  constexpr long long GRID = 50000000;  // 0.05 in billionths
  long long billionths = std::llround(point * 1e9);
  if (billionths > 0 && billionths % GRID == 0)
    return static_cast<uint64_t>(billionths / GRID - 1);
  // The top bit keeps these keys apart from the grid's small numbers: 0.15 has key 2, while 0.12
  // has 2^63 + 120000000.
  return (uint64_t{1} << 63) + static_cast<uint64_t>(billionths);
}

bool whole_point(double point) {
  return point == std::round(point);
}

uint64_t sweep_set_seed(uint64_t seed, uint64_t key, uint64_t index) {
  return splitmix64(splitmix64(splitmix64(seed) ^ key) ^ index);
}

gen_options sweep_point_options(const sweep_plan& plan, double point) {
  gen_options options = plan.shape;
  options.utilisation = point;
  options.at_most = whole_point(point);
  return options;
}

gen_options sweep_set_options(const sweep_plan& plan, double utilisation,
                              uint64_t index) {
  gen_options options = sweep_point_options(plan, utilisation);
  options.seed = sweep_set_seed(plan.seed, point_key(utilisation), index);
  // The set's own index is already mixed into the seed.
  options.index = 1;
  return options;
}

std::string describe_sweep(const sweep_plan& plan) {
  const gen_options& s = plan.shape;
  std::string text =
      "-n " + std::to_string(s.n) + " --from " + shortest_text(plan.from) +
      " --to " + shortest_text(plan.to) + " --step " +
      shortest_text(plan.step) + " --sets " + std::to_string(plan.sets) +
      " --seed " + std::to_string(plan.seed) + " --periods " +
      std::to_string(s.periods.min) + ":" + std::to_string(s.periods.max);
  text += s.spread == period_spread::uniform ? " --uniform" : " --log-uniform";
  text += " --high " + shortest_text(s.high_share);
  text += " --tolerance " + shortest_text(s.tolerance);
  // Options that are unset are left out, so setting one changes the text.
  if (s.hyperperiod) text += " --hyperperiod " + std::to_string(*s.hyperperiod);
  if (s.max_time) text += " --maxtime " + std::to_string(*s.max_time);
  return text;
}

}  // namespace tickplan
