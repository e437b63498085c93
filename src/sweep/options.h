// The options that describe a sweep, shared by a run and by the merge,
// which reads them back from each shard's per-set.csv.
#ifndef TICKPLAN_SWEEP_OPTIONS_H_
#define TICKPLAN_SWEEP_OPTIONS_H_

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "gen/options.h"
#include "sweep/plan.h"

namespace tickplan {

/// The texts of the options, checked after parsing.
struct sweep_flags {
  shape_flags shape;
  std::string seed = "1";
  std::string shard;  ///< "I/N", or empty
};

/// The most points a sweep may have.
inline constexpr uint64_t MAX_POINTS = 100000;

/// Adds the options of the plan to `app`.
void add_plan_options(CLI::App& app, sweep_plan& plan, sweep_flags& flags);

/// Completes `plan` from `flags` and checks what CLI11 cannot; false after
/// a message naming the option on `err`.
bool finish_plan_options(const sweep_flags& flags, sweep_plan& plan,
                         std::FILE* err);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_OPTIONS_H_
