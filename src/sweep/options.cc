/*
 * Turns a sweep's command-line options into a checked plan, in two steps around the CLI11 parse.
 * add_plan_options() ties the options to the plan and to the flag texts; once the parse has filled
 * them, finish_plan_options() converts the texts and checks the values against each other. The
 * checks run from single values to the whole list of points, as the later ones rely on the
 * earlier.
 */
#include "sweep/options.h"

#include <charconv>
#include <cmath>

#include "cli/command_line.h"
#include "cli/numbers.h"
#include "gen/reach.h"
#include "numtext/numtext.h"

namespace tickplan {

namespace {

constexpr const char* PROGRAM = "tickplan-sweep";

// "I/N" with 0 <= I < N.
bool shard_of(const std::string& text, shard_spec& shard) {
  std::size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  const char* end = text.data() + text.size();
  auto a = std::from_chars(text.data(), text.data() + slash, shard.index);
  auto b = std::from_chars(text.data() + slash + 1, end, shard.count);
  // Each number must fill its whole side of the slash: in "1x/4" the first stops at the x and is
  // refused. "4/4" fails too, as indexes run from 0 to 3. The shard may be partly written even
  // when the result is false.
  return a.ec == std::errc{} && a.ptr == text.data() + slash && slash > 0 &&
         b.ec == std::errc{} && b.ptr == end && shard.count >= 1 &&
         shard.index < shard.count;
}

bool finite_above_zero(double value) {
  // Refuses infinity and NaN as well as zero and below.
  return std::isfinite(value) && value > 0.0;
}

// Complains about the option with the value; returns false.
bool bad(std::FILE* err, const char* option, double value,
         const char* expected) {
  std::fprintf(err, "tickplan-sweep: %s %s: expected %s\n", option,
               shortest_text(value).c_str(), expected);
  return false;
}

// Every point within reach of the set's options, checked before any set
// is made; false after a message on the first that is not.
bool points_reachable(const sweep_plan& plan, std::FILE* err) {
  for (double point : sweep_points(plan)) {
    gen_options options = sweep_point_options(plan, point);
    std::string refusal = point_refusal(options, "point");
    if (refusal.empty()) continue;
    std::fprintf(err, "tickplan-sweep: %s\n", refusal.c_str());
    return false;
  }
  return true;
}

}  // namespace

// The app keeps references to the flags, so they must outlive the parse.
void add_plan_options(CLI::App& app, sweep_plan& plan, sweep_flags& flags) {
  add_shape_options(app, plan.shape, flags.shape);
  add_decimal_option(app, "--from", plan.from, "a utilisation above 0",
                     "the first utilisation point, above 0 (default 0.05)");
  add_decimal_option(app, "--to", plan.to, "a utilisation from --from to -n",
                     "the last utilisation point, at most n (default 1.2)");
  add_decimal_option(app, "--step", plan.step, "a step above 0",
                     "the distance between points (default 0.05)");
  // The bound is 2^40 / 100000 = 10995116, which keeps points times sets within 2^40, so global
  // set numbers stay far from overflowing 64 bits.
  add_whole_option(app, "--sets", plan.sets, 1,
                   (uint64_t{1} << 40) / MAX_POINTS,
                   "sets per point (default 1000)");
  app.add_option("--seed", flags.seed,
                 "the sweep's seed, 0 to 2^64 - 1 (default 1)")
      ->type_name("S");
  app.add_option(
         "--shard", flags.shard,
         "I/N: only the sets whose global index is I modulo N, 0 <= I < N")
      ->type_name("I/N");
}

bool finish_plan_options(const sweep_flags& flags, sweep_plan& plan,
                         std::FILE* err) {
  if (!finish_shape_options(flags.shape, plan.shape, PROGRAM, err))
    return false;
  if (!seed_value(flags.seed, plan.seed, PROGRAM, err)) return false;
  // With no --shard the plan keeps the shard it came with.
  if (!flags.shard.empty() && !shard_of(flags.shard, plan.shard)) {
    std::fprintf(err,
                 "tickplan-sweep: --shard %s: expected I/N with 0 <= I < N\n",
                 flags.shard.c_str());
    return false;
  }
  if (!finite_above_zero(plan.from))
    return bad(err, "--from", plan.from, "a utilisation above 0");
  if (!finite_above_zero(plan.step))
    return bad(err, "--step", plan.step, "a step above 0");
  // Written as a negated condition so that NaN, which fails both comparisons, is refused. --from
  // is already known to be finite and above zero.
  if (!(plan.to >= plan.from && plan.to <= plan.shape.n)) {
    std::fprintf(
        err,
        "tickplan-sweep: --to %s: expected a utilisation from --from (%s) to -n (%d)\n",
        shortest_text(plan.to).c_str(), shortest_text(plan.from).c_str(),
        plan.shape.n);
    return false;
  }
  // The quotient counts steps, and points are one more: 99999.5 gives 99999 whole steps and 100000
  // points, while 100000 would give one too many. The step was checked above, so this does not
  // divide by zero.
  if ((plan.to - plan.from) / plan.step >= static_cast<double>(MAX_POINTS)) {
    return bad(err, "--step", plan.step,
               "a step that gives at most 100000 points");
  }
  if (plan.sets > (uint64_t{1} << 40) / MAX_POINTS) {
    std::fprintf(
        err, "tickplan-sweep: --sets %llu: expected at most %llu\n",
        static_cast<unsigned long long>(plan.sets),
        static_cast<unsigned long long>((uint64_t{1} << 40) / MAX_POINTS));
    return false;
  }
  // Last, because it builds every point and so needs the range, the step and their number to be
  // settled.
  return points_reachable(plan, err);
}

}  // namespace tickplan
