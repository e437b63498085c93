// The files a sweep writes into its output directory, all renamed into
// place together once every one is whole.
#ifndef TICKPLAN_SWEEP_OUTPUT_H_
#define TICKPLAN_SWEEP_OUTPUT_H_

#include <cstdio>
#include <string>
#include <vector>

#include "cli/named_file.h"
#include "sweep/acceptance.h"
#include "sweep/plan.h"

namespace tickplan {

/// The picture's title for the plan: the tasks, sets and seed, then on a
/// second line the periods' spread and range and the tolerance.
std::string chart_title(const sweep_plan& plan);

/// The temporary files' name for a sweep that holds its directory's lock;
/// TEMP_NAME for a writer without it.
inline constexpr const char* LOCKED_TEMP_NAME = ".tickplan-sweep-XXXXXX";

/// DIR/NAME.
std::string output_path(const std::string& dir, const char* name);

/// Opens DIR/NAME as a temporary file named from `temp_name` and adds it
/// to `files`; false after a message on `err`.
bool open_output(const std::string& dir, const char* name,
                 const char* temp_name, std::vector<output_file>& files,
                 std::FILE* err);

/// Opens acceptance.csv, weighted.csv and acceptance.svg, writes them and
/// adds them to `files`; false after a message.
bool add_acceptance(const std::string& dir, const sweep_plan& plan,
                    const acceptance_tally& tally, const char* temp_name,
                    std::vector<output_file>& files, std::FILE* err);

/// Removes the temporary files of a sweep killed while it renamed its
/// results into place; for a sweep that holds the directory's lock.
void remove_killed_outputs(const std::string& dir);

/// Renames every file into place, or none; false after a message.
bool commit_outputs(std::vector<output_file>& files, std::FILE* err);

/// Removes from `dir` the files of a whole sweep that a shard does not
/// write (acceptance.csv, weighted.csv, acceptance.svg), so that none is
/// left beside a shard's per-set.csv to speak for another sweep; for a
/// sweep that holds the directory's lock, once its own files are in
/// place. False after a message naming the file that stays.
bool remove_whole_sweep_files(const std::string& dir, std::FILE* err);

/// The names of the files, as the closing summary lists them.
std::string output_names(const std::vector<output_file>& files);

/// Makes the directory and its parents and checks that files can be made
/// in it; false after a message.
bool make_output_dir(const std::string& dir, std::FILE* err);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_OUTPUT_H_
