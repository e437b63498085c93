// The files a sweep writes into its output directory.
#ifndef TICKPLAN_SWEEP_OUTPUT_H_
#define TICKPLAN_SWEEP_OUTPUT_H_

#include <cstdio>
#include <string>

#include "sweep/acceptance.h"
#include "sweep/plan.h"

namespace tickplan {

/// The picture's title for the plan.
std::string chart_title(const sweep_plan& plan);

/// Writes the text to DIR/NAME; false after a message on `err`.
bool write_output_file(const std::string& dir, const char* name, const std::string& text,
                       std::FILE* err);

/// Writes acceptance.csv, weighted.csv and acceptance.svg; false after a
/// message.
bool write_acceptance(const std::string& dir, const sweep_plan& plan,
                      const acceptance_tally& tally, std::FILE* err);

/// Makes the directory and its parents; false after a message.
bool make_output_dir(const std::string& dir, std::FILE* err);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_OUTPUT_H_
