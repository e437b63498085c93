/*
 * Turns the command line into generated task sets and writes each one out. gen_run parses the
 * options, runs the checks that need several values together, asks point_refusal whether the
 * target can be reached, and only then hands over to make_batch, so a bad command line is refused
 * before any directory or file is touched. make_batch generates and writes one set at a time, so a
 * set's text is out before the next is drawn. Messages go to err, which leaves the task set text
 * on out unmixed.
 */
#include "gen/program.h"

#include <cmath>
#include <filesystem>

#include "cli/command_line.h"
#include "cli/memory.h"
#include "cli/named_file.h"
#include "cli/numbers.h"
#include "cli/standard_output.h"
#include "gen/generate.h"
#include "gen/options.h"
#include "gen/reach.h"
#include "gen/writer.h"
#include "numtext/decimal.h"
#include "numtext/numtext.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

constexpr const char* PROGRAM = "tickplan-gen";

// What the command line asks for beyond one set's options.
struct batch {
  uint64_t count = 1;
  // Empty means no directory: the one set then goes to output or to standard output.
  std::string out_dir;
  std::string
      output;  ///< -o FILE: the one set's file; empty or - for standard output
  bool verbose = false;
};

// Checks what CLI11 could not; false after a message naming the option.
bool check_batch(const gen_options& options, const batch& b, std::FILE* err) {
  // Written as a negated range so that a NaN, for which both comparisons are false, is refused as
  // well.
  if (!(options.utilisation > 0.0 && options.utilisation <= options.n)) {
    std::fprintf(
        err,
        "tickplan-gen: -u %s: expected a utilisation above 0 and at most -n (%d)\n",
        shortest_text(options.utilisation).c_str(), options.n);
    return false;
  }
  if (options.index < 1 || options.index > MAX_SET_INDEX) {
    std::fprintf(err, "tickplan-gen: --index %llu: expected 1 to %llu\n",
                 static_cast<unsigned long long>(options.index),
                 static_cast<unsigned long long>(MAX_SET_INDEX));
    return false;
  }
  // The index is already known to lie in 1 to MAX_SET_INDEX, so the subtraction cannot wrap. The
  // bound keeps the batch's last index, index + count - 1, within MAX_SET_INDEX: starting at
  // MAX_SET_INDEX itself leaves room for a count of 1.
  if (b.count < 1 || b.count > MAX_SET_INDEX - options.index + 1) {
    std::fprintf(
        err,
        "tickplan-gen: --count %llu: expected 1 to %llu from --index %llu\n",
        static_cast<unsigned long long>(b.count),
        static_cast<unsigned long long>(MAX_SET_INDEX - options.index + 1),
        static_cast<unsigned long long>(options.index));
    return false;
  }
  // Only emptiness is tested, so "-o -" together with --out is refused too.
  if (!b.output.empty() && !b.out_dir.empty()) {
    std::fprintf(
        err,
        "tickplan-gen: -o %s and --out %s: give one, -o for one set's file or --out for a directory\n",
        b.output.c_str(), b.out_dir.c_str());
    return false;
  }
  // Past this check a run without a directory has exactly one set, so make_batch never writes a
  // second set over the first in the -o file.
  if (b.count > 1 && b.out_dir.empty()) {
    std::fprintf(
        err, "tickplan-gen: --count %llu: needs --out DIR, one file per set\n",
        static_cast<unsigned long long>(b.count));
    return false;
  }
  return true;
}

// "set-0001.tp": the index with as many digits as the batch's last one
// needs, at least four.
std::string file_name(uint64_t index, uint64_t last) {
  std::string digits = std::to_string(index);
  // The width comes from the last index, so all names of one batch are equally long and sort in
  // index order. In a batch ending at 12000, set 7 becomes set-00007.tp; in one ending at 20 it is
  // set-0007.tp.
  std::size_t width = std::max<std::size_t>(4, std::to_string(last).size());
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return "set-" + digits + ".tp";
}

// Makes every set of the batch and writes it; the exit status.
int make_batch(gen_options options, const batch& b, std::FILE* out,
               std::FILE* err) {
  std::error_code failed;
  // create_directories also returns false when the directory already exists, so only a set error
  // code counts as a failure.
  if (!b.out_dir.empty() &&
      !std::filesystem::create_directories(b.out_dir, failed) && failed) {
    std::fprintf(err, "tickplan-gen: cannot make --out %s: %s\n",
                 b.out_dir.c_str(), failed.message().c_str());
    return FAILURE_STATUS;
  }
  std::string error;
  // Tested before the loop, so that a directory that cannot be written to is reported before time
  // is spent on generating sets.
  if (!b.out_dir.empty() && !check_output_dir(b.out_dir, error)) {
    std::fprintf(err, "tickplan-gen: cannot write into --out %s: %s\n",
                 b.out_dir.c_str(), error.c_str());
    return FAILURE_STATUS;
  }
  uint64_t first = options.index;
  uint64_t last = first + b.count - 1;
  uint64_t redrawn = 0;
  for (uint64_t index = first; index <= last; ++index) {
    // options is this function's own copy. Changing its index here makes both generate_set and the
    // command recorded in the file's comment refer to this set, not to the first of the batch.
    options.index = index;
    gen_outcome made = generate_set(options);
    // The first failure ends the batch; files written for earlier indices stay in place.
    if (made.status != 0) {
      return failure(PROGRAM, made.message, err);
    }
    redrawn += made.made.redrawn;
    if (b.verbose)
      std::fprintf(err,
                   "tickplan-gen: set %llu: utilisation %s, %llu redrawn\n",
                   static_cast<unsigned long long>(index),
                   decimal_text(made.made.utilisation, 6).c_str(),
                   static_cast<unsigned long long>(made.made.redrawn));
    std::string text =
        task_set_text(made.made.set, "made by " + gen_command(options));
    // An output of "-" falls through to the standard output branch below.
    if (b.out_dir.empty() && !b.output.empty() && b.output != "-") {
      if (write_named_file(b.output, text, named_by::user, error)) continue;
      return failure(PROGRAM, "cannot write " + b.output + ": " + error, err);
    }
    if (b.out_dir.empty()) {
      if (!write_standard_output(text, out, err, PROGRAM))
        return FAILURE_STATUS;
      continue;
    }
    std::string path =
        (std::filesystem::path(b.out_dir) / file_name(index, last)).string();
    if (!write_named_file(path, text, named_by::program, error)) {
      return failure(PROGRAM, "cannot write " + path + ": " + error, err);
    }
  }
  if (b.verbose && b.count > 1)
    std::fprintf(err, "tickplan-gen: %llu sets, %llu redrawn\n",
                 static_cast<unsigned long long>(b.count),
                 static_cast<unsigned long long>(redrawn));
  return SUCCESS_STATUS;
}

// The whole run of tickplan-gen; its exit status.
int gen_run(int argc, char** argv, std::FILE* out, std::FILE* err) {
  CLI::App app{
      "Makes random periodic task sets for tickplan: utilisations by UUniFast-Discard, integer periods, execution times rounded from them and corrected until the set's exact utilisation is within the tolerance of the target. The same options give the same files everywhere.",
      PROGRAM};
  set_up_command_line(app, reads_task_sets::no, "");
  gen_options options;
  shape_flags flags;
  batch b;
  add_shape_options(app, options, flags);
  add_decimal_option(app, "-u", options.utilisation,
                     "a utilisation above 0 and at most -n",
                     "the target utilisation, above 0 and at most n")
      ->required();
  // Kept as text through parsing; seed_value converts it afterwards, the default included.
  std::string seed_text = "1";
  app.add_option("--seed", seed_text, "the seed, 0 to 2^64 - 1 (default 1)")
      ->type_name("S");
  add_whole_option(
      app, "--index", options.index, 1, MAX_SET_INDEX,
      "the index of the (first) set in its batch, from 1 (default 1): --index K alone remakes set K of a --count batch");
  add_whole_option(app, "--count", b.count, 1, MAX_SET_INDEX,
                   "how many sets to make (default 1)");
  add_name_option(
      app, "--out", b.out_dir, "a directory name",
      "the directory for the files set-0001.tp, ... (default: one set on standard output)")
      ->type_name("DIR");
  add_name_option(
      app, "-o,--output", b.output, "a file name, or - for standard output",
      "write the one set to FILE instead of standard output (- is standard output)")
      ->type_name("FILE");
  app.add_flag(
      "--at-most", options.at_most,
      "keep every set at or below the target: its exact utilisation within [U - tolerance, U]");
  app.add_flag(
      "--verbose", b.verbose,
      "say on standard error each set's exact utilisation and how many draws missed the tolerance before it");
  // A status of 0 or more is the exit status of a run that ends here; a negative one means carry
  // on.
  int status = parse_command_line(app, argc, argv, out, err);
  if (status >= 0) return status;
  // Each check prints its own message, and the chain stops at the first that fails, so usage_hint
  // follows a single complaint.
  if (!seed_value(seed_text, options.seed, PROGRAM, err) ||
      !finish_shape_options(flags, options, PROGRAM, err) ||
      !check_batch(options, b, err)) {
    return usage_hint(app, err);
  }
  // This may make thousands of trial draws, so it comes after the cheap checks. Its answer does
  // not depend on seed or index, so one call covers the whole batch.
  std::string refusal = point_refusal(options, "-u");
  if (!refusal.empty()) {
    return usage_error(app, refusal, err);
  }
  return make_batch(options, b, out, err);
}

}  // namespace

int gen_program(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return run_guarded(PROGRAM, out, err,
                     [&] { return gen_run(argc, argv, out, err); });
}

// The same run, with allocation failures left to the caller.
int gen_command(int argc, char** argv, std::FILE* out, std::FILE* err) {
  return gen_run(argc, argv, out, err);
}

}  // namespace tickplan
