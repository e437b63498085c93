// Which sets a sweep makes: utilisation points, sets per point, the seed of
// each set, and the part of them that one shard does.
#ifndef TICKPLAN_SWEEP_PLAN_H_
#define TICKPLAN_SWEEP_PLAN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "gen/generate.h"

namespace tickplan {

/// One shard of a sweep: the sets whose global index is `index` modulo
/// `count`.
struct shard_spec {
  uint64_t index = 0;
  uint64_t count = 1;
};

/// Everything that decides a sweep's sets and its output bytes; the
/// number of threads is not part of it.
struct sweep_plan {
  gen_options shape;  ///< n, periods, HIGH share, MAXTIME; the rest unused
  double from = 0.05;
  double to = 1.2;
  double step = 0.05;
  uint64_t sets = 1000;  ///< per point
  uint64_t seed = 1;
  shard_spec shard{};
};

/// The utilisation points from `from` to `to` (within a billionth of a
/// step) in steps of `step`, each the double nearest its value rounded to
/// nine decimals, so 0.05 + 2 x 0.05 is 0.15.
std::vector<double> sweep_points(const sweep_plan& plan);

/// How many sets the whole sweep makes.
uint64_t total_sets(const sweep_plan& plan, std::size_t points);

/// How many of those the plan's shard makes.
uint64_t shard_sets(const sweep_plan& plan, std::size_t points);

/// The point rounded to nine decimals, as every point of a sweep is.
double rounded_point(double point);

/// What a point's sets are seeded by, from its value alone (rounded to
/// nine decimals): a multiple of 0.05 is numbered by its place on the
/// default grid (0.05 is 0, 0.1 is 1, ..., 1.2 is 23), any other point is
/// 2^63 plus its value in billionths.
uint64_t point_key(double point);

/// Whether the point is a whole number, whose sets are drawn at or below
/// it (within [point - tolerance, point]).
bool whole_point(double point);

/// The seed of set `index` (from 1) at the point of key `key`: splitmix64
/// applied to the sweep seed, then to that mixed with the key, then to
/// that mixed with the index.
uint64_t sweep_set_seed(uint64_t seed, uint64_t key, uint64_t index);

/// The options of the sets at `point`: the plan's shape, the point as the
/// target, drawn at or below it when it is a whole number.
gen_options sweep_point_options(const sweep_plan& plan, double point);

/// The options that make one set of the sweep: tickplan-gen with these
/// options (index 1) makes the same set. They depend on the point's
/// value, not on its place among the sweep's points.
gen_options sweep_set_options(const sweep_plan& plan, double utilisation,
                              uint64_t index);

/// The plan as tickplan-sweep options, without the shard: two shards of
/// one sweep have the same text.
std::string describe_sweep(const sweep_plan& plan);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_PLAN_H_
