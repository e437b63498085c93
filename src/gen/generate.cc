/*
 * Makes one task set from its options and names it. A random stream seeded from the seed and index
 * feeds draw after draw until one lands within the tolerance; that draw then becomes the set, and
 * the same stream picks the HIGH tasks. Since each step consumes the stream where the last one
 * left it, reordering them gives different sets for the same seed.
 */
#include "gen/generate.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "gen/draw.h"
#include "gen/max_time.h"
#include "gen/message.h"
#include "gen/random.h"
#include "gen/uunifast.h"
#include "numtext/decimal.h"
#include "numtext/numtext.h"

namespace tickplan {

namespace {

// Marks round(share x n) tasks HIGH, chosen by a partial Fisher-Yates
// shuffle of the task positions.
void mark_high(task_set& set, double share, random_source& random) {
  std::size_t n = set.tasks.size();
  // A half rounds away from zero: 5 tasks at share 0.5 give 2.5, so 3 are marked.
  auto high =
      static_cast<std::size_t>(std::llround(share * static_cast<double>(n)));
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  for (std::size_t k = 0; k < high && k < n; ++k) {
    // Positions before k are already chosen, so picking from k onward never marks a task twice.
    std::size_t pick = k + static_cast<std::size_t>(random.below(n - k));
    std::swap(order[k], order[pick]);
    set.tasks[order[k]].critical = true;
  }
}

// The target as short as it can be said: the shortest text that reads
// back, or failing room, fewer decimals.
std::string target_text(double target, int decimals) {
  if (decimals < 0) return shortest_text(target);
  return fixed_text(target, decimals);
}

// The accepted draw as a set: tasks t1, t2, ... in the order drawn.
generated_set set_of(const gen_options& options, set_draw& draw,
                     random_source& random) {
  generated_set made;
  for (std::size_t i = 0; i < draw.periods.size(); ++i) {
    task_entry t;
    t.name = "t" + std::to_string(i + 1);
    // The narrowing relies on periods that fit in 16 bits; the execution time then fits too, being
    // at most the period.
    t.period = static_cast<int16_t>(draw.periods[i]);
    t.exec_time = static_cast<int16_t>(draw.exec[i]);
    made.set.tasks.push_back(std::move(t));
  }
  mark_high(made.set, options.high_share, random);
  // A hyperperiod overrides an explicit max_time. This and the name read the draw, so both must
  // come before the moves below.
  int max_time = options.hyperperiod ? *options.hyperperiod
                 : options.max_time  ? *options.max_time
                                     : default_max_time(draw.periods);
  made.set.max_time = static_cast<int16_t>(max_time);
  made.set.name = set_name(options, draw.utilisation);
  made.shares = std::move(draw.shares);
  made.periods = std::move(draw.periods);
  made.utilisation = std::move(draw.utilisation);
  return made;
}

}  // namespace

std::string set_name(const gen_options& options, const mpq_class& utilisation) {
  std::string actual = decimal_text(utilisation, 4);
  std::string name;
  // Tries the shortest target text, then 6 decimals down to 0, and stops at the first name that
  // fits. With n 24, a 20-digit seed, index 999999 and a two-digit utilisation, 44 characters are
  // taken, so 12.3456789 shrinks to 3 decimals. If nothing fits, the last name is returned
  // overlong.
  for (int decimals = -1; decimals <= 6; ++decimals) {
    int places = decimals < 0 ? -1 : 6 - decimals;  // -1, then 6 down to 0
    name = "n" + std::to_string(options.n) + " U" +
           target_text(options.utilisation, places) + " u" + actual + " s" +
           std::to_string(options.seed) + " #" + std::to_string(options.index);
    if (name.size() <= static_cast<std::size_t>(MAX_NAME_LEN)) break;
  }
  return name;
}

std::string gen_command(const gen_options& options) {
  // The fractions are written as shortest texts that read back to the same doubles, which the
  // rerun needs to repeat the draws.
  std::string command = "tickplan-gen -n " + std::to_string(options.n) +
                        " -u " + shortest_text(options.utilisation) +
                        " --seed " + std::to_string(options.seed) +
                        " --index " + std::to_string(options.index) +
                        " --periods " + std::to_string(options.periods.min) +
                        ":" + std::to_string(options.periods.max);
  command += options.spread == period_spread::uniform ? " --uniform"
                                                      : " --log-uniform";
  command += " --high " + shortest_text(options.high_share);
  command += " --tolerance " + shortest_text(options.tolerance);
  if (options.at_most) command += " --at-most";
  if (options.hyperperiod)
    command += " --hyperperiod " + std::to_string(*options.hyperperiod);
  if (options.max_time)
    command += " --maxtime " + std::to_string(*options.max_time);
  return command;
}

gen_outcome generate_set(const gen_options& options) {
  gen_outcome outcome;
  random_source random(set_generator_seed(options.seed, options.index));
  draw_plan plan = plan_draws(options);
  uint64_t discarded = 0;
  // The bound is inclusive: one first draw plus MAX_REDRAWS more, hence the + 1 in the last
  // message.
  for (uint64_t redrawn = 0; redrawn <= MAX_REDRAWS; ++redrawn) {
    set_draw draw = draw_set(plan, random);
    discarded += draw.discarded;
    // Running out of share vectors ends the run at once, without a redraw.
    if (!draw.shares_found) {
      outcome.status = 2;
      outcome.message = printed(
          "utilisation %s with %d tasks: no utilisation vector with every share at most 1 in %d draws",
          shortest_text(options.utilisation).c_str(), options.n,
          MAX_UUNIFAST_DRAWS);
      return outcome;
    }
    if (draw.within) {
      outcome.made = set_of(options, draw, random);
      // Set after the assignment above, which replaces the whole of made.
      outcome.made.redrawn = redrawn;
      outcome.made.discarded = discarded;
      return outcome;
    }
  }
  outcome.status = 2;
  outcome.message = printed(
      "utilisation %s with %d tasks: no set within --tolerance %s of it in %llu draws",
      shortest_text(options.utilisation).c_str(), options.n,
      shortest_text(options.tolerance).c_str(),
      static_cast<unsigned long long>(MAX_REDRAWS + 1));
  return outcome;
}

}  // namespace tickplan
