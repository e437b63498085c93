#include "gen/generate.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "gen/decimal.h"
#include "gen/max_time.h"
#include "gen/random.h"
#include "gen/uunifast.h"
#include "numtext/numtext.h"
#include "taskset/fail.h"
#include "taskset/task.h"

namespace tickplan {

namespace {

// The exact utilisation of the set.
mpq_class total_utilisation(const task_set& set) {
  mpq_class total;
  for (const task_spec& t : set.tasks) {
    mpq_class share(t.exec_time, t.period);
    share.canonicalize();
    total += share;
  }
  return total;
}

// round(share x period), a tie away from zero, and never below 1; at most
// the period since the share is at most 1.
int16_t execution_time(double share, int period) {
  long long ticks = std::llround(share * period);
  return static_cast<int16_t>(std::clamp<long long>(ticks, 1, period));
}

// Marks round(share x n) tasks HIGH, chosen by a partial Fisher-Yates
// shuffle of the task positions.
void mark_high(task_set& set, double share, random_source& random) {
  std::size_t n = set.tasks.size();
  auto high = static_cast<std::size_t>(std::llround(share * static_cast<double>(n)));
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  for (std::size_t k = 0; k < high && k < n; ++k) {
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

}  // namespace

std::string set_name(const gen_options& options, const task_set& set) {
  std::string actual = decimal_text(total_utilisation(set), 4);
  std::string name;
  for (int decimals = -1; decimals <= 6; ++decimals) {
    int places = decimals < 0 ? -1 : 6 - decimals;  // -1, then 6 down to 0
    name = "n" + std::to_string(options.n) + " U" + target_text(options.utilisation, places) +
           " u" + actual + " s" + std::to_string(options.seed) + " #" + std::to_string(options.index);
    if (name.size() <= static_cast<std::size_t>(MAX_NAME_LEN)) break;
  }
  return name;
}

std::string gen_command(const gen_options& options) {
  std::string command = "tickplan-gen -n " + std::to_string(options.n) + " -u " +
                        shortest_text(options.utilisation) + " --seed " +
                        std::to_string(options.seed) + " --index " +
                        std::to_string(options.index) + " --periods " +
                        std::to_string(options.periods.min) + ":" +
                        std::to_string(options.periods.max);
  command += options.spread == period_spread::uniform ? " --uniform" : " --log-uniform";
  command += " --high " + shortest_text(options.high_share);
  if (options.max_time) command += " --maxtime " + std::to_string(*options.max_time);
  return command;
}

generated_set generate_set(const gen_options& options) {
  random_source random(set_generator_seed(options.seed, options.index));
  uunifast_draw draw = uunifast_discard(options.n, options.utilisation, random);
  if (!draw.shares) fail("tickplan-gen: no utilisation vector with every share at most 1 in %d draws; -u %s is too close to -n %d\n", MAX_UUNIFAST_DRAWS, shortest_text(options.utilisation).c_str(), options.n);

  generated_set made;
  made.shares = std::move(*draw.shares);
  for (double share : made.shares) {
    int period = draw_period(options.periods, options.spread, random);
    made.periods.push_back(period);
    task_spec t;
    t.name = "t" + std::to_string(made.set.tasks.size() + 1);
    t.period = static_cast<int16_t>(period);
    t.exec_time = execution_time(share, period);
    made.set.tasks.push_back(std::move(t));
  }
  mark_high(made.set, options.high_share, random);
  made.set.max_time = static_cast<int16_t>(
      options.max_time ? *options.max_time : default_max_time(made.periods));
  made.set.name = set_name(options, made.set);
  return made;
}

}  // namespace tickplan
