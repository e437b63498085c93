// Joins the per-set.csv files of a sweep's shards into the results of the
// whole sweep.
#ifndef TICKPLAN_SWEEP_MERGE_H_
#define TICKPLAN_SWEEP_MERGE_H_

#include <cstdio>
#include <string>
#include <vector>

namespace tickplan {

/// Reads DIR/per-set.csv of each directory, checks that together they are
/// every shard of one sweep, each complete, and writes per-set.csv,
/// acceptance.csv and acceptance.svg into `out_dir`, the same bytes as the
/// unsharded sweep. Returns 0, or 1 after a message on `err`.
int merge_shards(const std::vector<std::string>& dirs,
                 const std::string& out_dir, std::FILE* err);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_MERGE_H_
