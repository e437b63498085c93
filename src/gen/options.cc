/*
 * Declares the options that shape a task set and turns their parsed values into a checked
 * gen_options. add_shape_options runs before parsing; values go straight into gen_options, or into
 * shape_flags where a text must still be split or it matters whether the option was given.
 * finish_shape_options runs after parsing and settles the period range first, because --maxtime
 * and --hyperperiod are tested against it. A check that fails prints one message on err and
 * returns false.
 */
#include "gen/options.h"

#include <charconv>
#include <cmath>

#include "cli/command_line.h"
#include "cli/numbers.h"
#include "cli/standard_output.h"
#include "gen/max_time.h"
#include "numtext/numtext.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

// A whole decimal number that fills the whole text, or none.
std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use: "12x" yields 12 with ptr at the x,
  // which the second test refuses. An empty text or a value too large for int sets ec.
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size())
    return std::nullopt;
  return value;
}

// "MIN:MAX" with 1 <= MIN <= MAX <= 32767.
std::optional<period_range> period_text(const std::string& text) {
  // Only the first colon splits. In "1:2:3" the right half is "2:3", which whole_number refuses.
  std::size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  std::optional<int> low =
      whole_number(std::string_view(text).substr(0, colon));
  std::optional<int> high =
      whole_number(std::string_view(text).substr(colon + 1));
  // These tests together give 1 <= low <= high <= 32767, so neither end needs a further check.
  // Later code divides by periods and stores them in 16 bits, and relies on this.
  if (!low || !high || *low < 1 || *low > *high || *high > LAST_TIME)
    return std::nullopt;
  return period_range{*low, *high};
}

// H within a run's ticks, with a divisor in the range whose deadline at
// H + period stays within tick 32767; false after a message.
bool hyperperiod_fits(int h, const period_range& range, const char* program,
                      std::FILE* err) {
  if (h < 1 || h > LAST_TICK) {
    std::fprintf(err, "%s: --hyperperiod %d: expected 1 to 32766\n", program,
                 h);
    return false;
  }
  std::vector<int> divisors = divisors_within(h, range);
  if (divisors.empty()) {
    std::fprintf(
        err,
        "%s: --hyperperiod %d: none of its divisors lies in --periods %d:%d\n",
        program, h, range.min, range.max);
    return false;
  }
  // Each divisor d divides h, so its last deadline is h + d and only the largest divisor, the last
  // in ascending order, needs the test. For h = 30000 and periods 100:10000 that is 10000, with a
  // deadline at 40000; the message then suggests periods up to 2767.
  if (h + divisors.back() > LAST_TIME) {
    std::fprintf(
        err,
        "%s: --hyperperiod %d: a task with period %d would have a deadline at tick %d, beyond 32767; take --periods up to %d or a smaller H\n",
        program, h, divisors.back(), h + divisors.back(), LAST_TIME - h);
    return false;
  }
  return true;
}

}  // namespace

void add_shape_options(CLI::App& app, gen_options& options,
                       shape_flags& flags) {
  // The options are bound to the fields of options and flags, so both objects must stay in place
  // until parsing is over.
  add_whole_option(app, "-n", options.n, 1, MAX_TASKS,
                   "tasks in each set, 1 to 24")
      ->required();
  app.add_option("--periods", flags.periods,
                 "MIN:MAX, the range of the periods (default 100:10000)")
      ->type_name("MIN:MAX");
  auto* uniform = app.add_flag("--uniform", flags.uniform,
                               "periods uniform over the range");
  auto* log_uniform =
      app.add_flag("--log-uniform", flags.log_uniform,
                   "periods log-uniform over the range (the default)");
  uniform->excludes(log_uniform);
  log_uniform->excludes(uniform);
  add_decimal_option(
      app, "--high", options.high_share, "a share from 0 to 1",
      "the share of the tasks marked HIGH, 0 to 1 (default 0.5)");
  // The handle is kept because 0 is both the initial value of max_time and a legal MAXTIME; only
  // the option's count tells the two apart.
  flags.max_time_option = add_whole_option(
      app, "--maxtime", flags.max_time, 0, LAST_TICK,
      "MAXTIME of every set (default: the hyperperiod where it fits, else the longest run that keeps every deadline within tick 32767)");
  add_decimal_option(
      app, "--tolerance", options.tolerance,
      "a tolerance above 0 and at most 1",
      "the greatest distance of a set's exact utilisation from its target, above 0 and at most 1 (default 0.005)")
      ->type_name("E");
  flags.hyperperiod_option =
      add_whole_option(
          app, "--hyperperiod", flags.hyperperiod, 1, LAST_TICK,
          "draw the periods among the divisors of H inside --periods and make MAXTIME H, so that a run covers the whole hyperperiod")
          ->type_name("H");
  // Each of the two settles MAXTIME, so they cannot be given together.
  flags.hyperperiod_option->excludes(flags.max_time_option);
}

bool finish_shape_options(const shape_flags& flags, gen_options& options,
                          const char* program, std::FILE* err) {
  std::optional<period_range> range = period_text(flags.periods);
  if (!range) {
    std::fprintf(
        err,
        "%s: --periods %s: expected MIN:MAX with 1 <= MIN <= MAX <= 32767\n",
        program, flags.periods.c_str());
    return false;
  }
  options.periods = *range;
  options.spread =
      flags.uniform ? period_spread::uniform : period_spread::log_uniform;
  // The accepted range is stated and then negated so that a NaN, which fails every comparison, is
  // refused as well. The tolerance test below has the same form.
  if (!(options.high_share >= 0.0 && options.high_share <= 1.0)) {
    std::fprintf(err, "%s: --high %g: expected a share from 0 to 1\n", program,
                 options.high_share);
    return false;
  }
  // A null handle, in flags that never went through add_shape_options, counts as an option not
  // given.
  if (flags.max_time_option != nullptr && flags.max_time_option->count() > 0) {
    if (flags.max_time < 0 || flags.max_time > LAST_TICK) {
      std::fprintf(err, "%s: --maxtime %d: expected 0 to 32766\n", program,
                   flags.max_time);
      return false;
    }
    // A longer period does not always mean a later last deadline, so the whole range is searched.
    // For --maxtime 30000 and periods 100:10000 the first to fail is 2979: ten periods reach 29790
    // and the next deadline is 32769.
    if (std::optional<int> period =
            period_past_range(flags.max_time, options.periods)) {
      std::fprintf(
          err,
          "%s: --maxtime %d: a task with period %d would have its last deadline at tick %lld, beyond 32767\n",
          program, flags.max_time, *period,
          static_cast<long long>(last_deadline(flags.max_time, *period)));
      return false;
    }
    // Stored only when the option was given; an empty max_time makes set_of work out a MAXTIME
    // from each set's periods.
    options.max_time = flags.max_time;
  }
  if (!(options.tolerance > 0.0 && options.tolerance <= 1.0)) {
    std::fprintf(
        err, "%s: --tolerance %s: expected a tolerance above 0 and at most 1\n",
        program, shortest_text(options.tolerance).c_str());
    return false;
  }
  if (flags.hyperperiod_option != nullptr &&
      flags.hyperperiod_option->count() > 0) {
    if (!hyperperiod_fits(flags.hyperperiod, options.periods, program, err))
      return false;
    options.hyperperiod = flags.hyperperiod;
  }
  return true;
}

bool seed_value(const std::string& text, uint64_t& seed, const char* program,
                std::FILE* err) {
  // For an unsigned type from_chars accepts no minus sign, and 2^64 is reported as out of range.
  // Digits followed by other text still store their value, so seed may be used only after a true
  // result.
  auto result = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (result.ec == std::errc{} && result.ptr == text.data() + text.size())
    return true;
  std::fprintf(
      err,
      "%s: --seed %s: expected a whole number from 0 to 18446744073709551615\n",
      program, text.c_str());
  return false;
}

}  // namespace tickplan
