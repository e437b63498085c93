// Command-line options that tickplan-gen and tickplan-sweep share.
#ifndef TICKPLAN_GEN_OPTIONS_H_
#define TICKPLAN_GEN_OPTIONS_H_

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "gen/generate.h"

namespace tickplan {

/// The texts of the shared options, checked after parsing.
struct shape_flags {
  std::string periods = "100:10000";
  bool uniform = false;
  bool log_uniform = false;
  int max_time = 0;
  CLI::Option* max_time_option = nullptr;  ///< counts whether it was given
  int hyperperiod = 0;
  CLI::Option* hyperperiod_option = nullptr;
};

/// Adds the options that shape a set (all but -u, --seed and --index) to
/// `app`, to be stored into `options` and `flags`.
void add_shape_options(CLI::App& app, gen_options& options, shape_flags& flags);

/// Completes `options` from `flags` and checks what CLI11 cannot; false
/// after a message naming the option on `err`.
bool finish_shape_options(const shape_flags& flags, gen_options& options,
                          const char* program, std::FILE* err);

/// A seed written as a whole decimal number from 0 to 2^64 - 1; false
/// after a message naming the option on `err`.
bool seed_value(const std::string& text, uint64_t& seed, const char* program,
                std::FILE* err);

}  // namespace tickplan

#endif  // TICKPLAN_GEN_OPTIONS_H_
