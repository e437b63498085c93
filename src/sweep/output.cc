/*
 * Collects a sweep's result files as open temporaries in the caller's vector, then puts them in
 * place with one commit. add_acceptance opens each of its files through open_output, which appends
 * to that vector, and commit_outputs passes the whole vector to commit_together. In a sweep,
 * make_output_dir runs first, leftover temporaries are removed under the lock, and
 * remove_whole_sweep_files runs only after the commit. Except in remove_killed_outputs, which
 * stays silent, a failure here prints a message on `err` and returns false.
 */
#include "sweep/output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "numtext/numtext.h"
#include "sweep/chart.h"

namespace tickplan {

std::string chart_title(const sweep_plan& plan) {
  const gen_options& s = plan.shape;
  std::string shape =
      std::string(s.spread == period_spread::uniform ? "uniform"
                                                     : "log-uniform") +
      " periods " + std::to_string(s.periods.min) + ":" +
      std::to_string(s.periods.max);
  // The hyperperiod and MAXTIME are optional and leave no trace in the title when unset.
  if (s.hyperperiod) shape += " dividing " + std::to_string(*s.hyperperiod);
  shape += ", tolerance " + shortest_text(s.tolerance);
  if (s.max_time) shape += ", MAXTIME " + std::to_string(*s.max_time);
  return "Acceptance ratio: n = " + std::to_string(plan.shape.n) + ", " +
         std::to_string(plan.sets) + " sets per point, seed " +
         std::to_string(plan.seed) + "\n" + shape;
}

std::string output_path(const std::string& dir, const char* name) {
  return (std::filesystem::path(dir) / name).string();
}

bool open_output(const std::string& dir, const char* name,
                 const char* temp_name, std::vector<output_file>& files,
                 std::FILE* err) {
  std::string path = output_path(dir, name);
  std::string error;
  output_file file;
  if (!file.open(path, named_by::program, error, temp_name)) {
    std::fprintf(err, "tickplan-sweep: cannot write %s: %s\n", path.c_str(),
                 error.c_str());
    return false;
  }
  // The file joins the vector only once it is open, so a failed open leaves `files` with just the
  // earlier ones.
  files.push_back(std::move(file));
  return true;
}

bool add_acceptance(const std::string& dir, const sweep_plan& plan,
                    const acceptance_tally& tally, const char* temp_name,
                    std::vector<output_file>& files, std::FILE* err) {
  // All three texts are built before the first file is opened.
  const std::pair<const char*, std::string> texts[] = {
      {"acceptance.csv", acceptance_csv(tally)},
      {"weighted.csv", weighted_csv(tally)},
      {"acceptance.svg", acceptance_svg(tally, chart_title(plan))},
  };
  for (const auto& [name, text] : texts) {
    if (!open_output(dir, name, temp_name, files, err)) return false;
    // files.back() is the file that open_output has just appended.
    std::fwrite(text.data(), 1, text.size(), files.back().stream());
  }
  return true;
}

// Only a sweep that holds the lock names its files so, and while one holds
// it no other writes here: what is left of them was a killed sweep's. A
// file that cannot be removed stays, as it would without this.
void remove_killed_outputs(const std::string& dir) {
  std::string_view pattern = LOCKED_TEMP_NAME;
  // Drops the six X's that mkstemp replaces: the pattern has 22 characters, the prefix 16.
  std::string_view prefix = pattern.substr(0, pattern.size() - 6);
  auto from_mkstemp = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
  };
  std::error_code failed;
  // With an error code passed in, a directory that cannot be opened ends the loop at once instead
  // of throwing.
  std::filesystem::directory_iterator entry(dir, failed), end;
  for (; !failed && entry != end; entry.increment(failed)) {
    std::string name = entry->path().filename().string();
    // The equal length is tested first, so the offset past the prefix lies within the name.
    // ".tickplan-sweep-a1B2c3" matches; ".tickplan-sweep-notes.txt" is too long and stays.
    if (name.size() == pattern.size() && name.rfind(prefix, 0) == 0 &&
        std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                    name.end(), from_mkstemp)) {
      // A code of its own, since setting `failed` would end the loop at the first file that cannot
      // be removed.
      std::error_code kept;
      std::filesystem::remove(entry->path(), kept);
    }
  }
}

// The message promises that the earlier files are untouched, so it holds only while
// commit_together renames all or nothing.
bool commit_outputs(std::vector<output_file>& files, std::FILE* err) {
  std::string error;
  if (commit_together(files, error)) return true;
  std::fprintf(
      err,
      "tickplan-sweep: cannot write the results: %s; the files there before are as they were\n",
      error.c_str());
  return false;
}

// A name that is already absent counts as removed. The first real failure ends the loop, so later
// names may still be there.
bool remove_whole_sweep_files(const std::string& dir, std::FILE* err) {
  for (const char* name :
       {"acceptance.csv", "weighted.csv", "acceptance.svg"}) {
    std::string path = output_path(dir, name);
    // Whatever is there, a link included, is the program's name to remove.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      std::fprintf(
          err,
          "tickplan-sweep: cannot remove %s, which a whole sweep left beside this shard's per-set.csv: %s\n",
          path.c_str(), std::strerror(errno));
      return false;
    }
  }
  return true;
}

std::string output_names(const std::vector<output_file>& files) {
  std::string names;
  for (const output_file& f : files)
    names += (names.empty() ? "" : ", ") + f.path();
  return names;
}

bool make_output_dir(const std::string& dir, std::FILE* err) {
  std::error_code failed;
  std::filesystem::create_directories(dir, failed);
  // Tests the error code and not the return value, because create_directories also returns false
  // for a directory that already exists.
  if (failed) {
    std::fprintf(err, "tickplan-sweep: cannot make --out %s: %s\n", dir.c_str(),
                 failed.message().c_str());
    return false;
  }
  std::string error;
  // A directory that exists may still refuse new files, so this is checked separately.
  if (!check_output_dir(dir, error)) {
    std::fprintf(err, "tickplan-sweep: cannot write into --out %s: %s\n",
                 dir.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace tickplan
