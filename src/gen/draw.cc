#include "gen/draw.h"

#include <algorithm>
#include <cmath>

#include "gen/uunifast.h"
#include "numtext/decimal.h"

namespace tickplan {

namespace {

// round(share x period), a tie away from zero, and never below 1; at most
// the period since the share is at most 1.
int execution_time(double share, int period) {
  long long ticks = std::llround(share * period);
  return static_cast<int>(std::clamp<long long>(ticks, 1, period));
}

// The task to move one tick toward the target (`down` when the set is
// above it): among those whose step is less than `room`, the one whose
// utilisation lies furthest from its share in the direction of the move,
// the first such on a tie. -1 when none can move.
int task_to_move(const set_draw& d, bool down, double room) {
  int best = -1;
  double best_gap = 0;
  for (std::size_t i = 0; i < d.exec.size(); ++i) {
    int c = d.exec[i], t = d.periods[i];
    if ((down ? c <= 1 : c >= t) || 1.0 / t >= room) continue;
    double gap = static_cast<double>(c) / t - d.shares[i];
    if (!down) gap = -gap;
    if (best < 0 || gap > best_gap) {
      best = static_cast<int>(i);
      best_gap = gap;
    }
  }
  return best;
}

// Moves execution times while a move brings the utilisation, summed in
// doubles, nearer the target: a step less than twice the distance does.
// The distance falls with each move, so the loop ends. True when the sum
// ends within a hair less than the tolerance, so that the exact check
// agrees but for sums within a rounding error of the window's edge. A
// window that ends at the target then takes a tick off, on the task
// furthest above its share among those whose step keeps the set inside
// the window, until the set is not above the target.
bool bring_within(set_draw& d, double target, double tolerance, bool at_most) {
  double error = -target;
  for (std::size_t i = 0; i < d.exec.size(); ++i)
    error += static_cast<double>(d.exec[i]) / d.periods[i];
  for (;;) {
    bool down = error > 0;
    int k = task_to_move(d, down, 2 * std::fabs(error));
    if (k < 0) break;
    auto i = static_cast<std::size_t>(k);
    d.exec[i] += down ? -1 : 1;
    error += (down ? -1.0 : 1.0) / d.periods[i];
  }
  if (!at_most) return std::fabs(error) <= tolerance * (1 - 1e-9);
  // A sum within a rounding error above the target is left to the exact
  // check, which keeps a set whose utilisation is the target itself.
  while (error > 1e-12) {
    int k = task_to_move(d, true, error + tolerance * (1 - 1e-9));
    if (k < 0) return false;
    auto i = static_cast<std::size_t>(k);
    d.exec[i] -= 1;
    error -= 1.0 / d.periods[i];
  }
  return error >= -tolerance * (1 - 1e-9);
}

mpq_class exact_utilisation(const set_draw& d) {
  mpq_class total;
  for (std::size_t i = 0; i < d.exec.size(); ++i) {
    mpq_class share(d.exec[i], d.periods[i]);
    share.canonicalize();
    total += share;
  }
  return total;
}

}  // namespace

draw_plan plan_draws(const gen_options& options) {
  draw_plan plan;
  plan.n = options.n;
  plan.target = options.utilisation;
  plan.tolerance = options.tolerance;
  plan.exact_target = decimal_value(options.utilisation);
  plan.exact_tolerance = decimal_value(options.tolerance);
  plan.at_most = options.at_most;
  plan.periods = options.periods;
  plan.spread = options.spread;
  if (options.hyperperiod)
    plan.divisors = divisors_within(*options.hyperperiod, options.periods);
  return plan;
}

set_draw draw_set(const draw_plan& plan, random_source& random) {
  set_draw d;
  uunifast_draw shares = uunifast_discard(plan.n, plan.target, random);
  d.discarded = static_cast<uint64_t>(shares.discarded);
  if (!shares.shares) return d;
  d.shares_found = true;
  d.shares = std::move(*shares.shares);
  for (double share : d.shares) {
    int period =
        plan.divisors.empty()
            ? draw_period(plan.periods, plan.spread, random)
            : draw_divisor(plan.divisors, plan.periods, plan.spread, random);
    d.periods.push_back(period);
    d.exec.push_back(execution_time(share, period));
  }
  if (!bring_within(d, plan.target, plan.tolerance, plan.at_most)) return d;
  d.utilisation = exact_utilisation(d);
  d.within = abs(d.utilisation - plan.exact_target) <= plan.exact_tolerance &&
             (!plan.at_most || d.utilisation <= plan.exact_target);
  return d;
}

}  // namespace tickplan
