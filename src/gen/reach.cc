#include "gen/reach.h"

#include <algorithm>
#include <cmath>

#include "gen/draw.h"
#include "gen/message.h"
#include "numtext/decimal.h"
#include "numtext/numtext.h"
#include "taskset/run_state.h"

namespace tickplan {

namespace {

// The seed of the trial draws, the same for every set and every sweep.
constexpr uint64_t PROBE_SEED = 0x70726f6265ULL;

// The largest period that a set of these options can have.
int longest_period(const draw_plan& plan) {
  return plan.divisors.empty() ? plan.periods.max : plan.divisors.back();
}

// What the trial draws found: how many came within the tolerance, up to
// PROBE_WITHIN, and the median of the least utilisation their periods
// allow (every task 1 tick).
struct probe_result {
  int within = 0;
  double typical_least = 0;
};

// The trial draws of `plan`, from the fixed stream; they stop once
// PROBE_WITHIN came within the tolerance.
probe_result probe(const draw_plan& plan) {
  random_source random(PROBE_SEED);
  probe_result result;
  std::vector<double> least;
  for (int k = 0; k < PROBE_DRAWS; ++k) {
    set_draw d = draw_set(plan, random);
    if (!d.shares_found) break;
    if (d.within && ++result.within == PROBE_WITHIN) break;
    double sum = 0;
    for (int period : d.periods) sum += 1.0 / period;
    least.push_back(sum);
  }
  if (!least.empty()) {
    std::nth_element(least.begin(),
                     least.begin() + static_cast<long>(least.size() / 2),
                     least.end());
    result.typical_least = least[least.size() / 2];
  }
  return result;
}

// A range of periods with which `plan` reaches its target, found by the
// trial draws, keeping the ratio of the range where there is room: the
// least period at least n / (target + tolerance / 2), so that tasks of one
// tick each stay inside the window or below it, and the greatest at least
// 1 / (2 x tolerance), so that one tick of the longest task is a step
// within the window. None when even that range misses.
std::optional<period_range> range_that_reaches(draw_plan plan) {
  if (!plan.divisors.empty()) return std::nullopt;
  double ratio = static_cast<double>(plan.periods.max) / plan.periods.min;
  double low = std::max<double>(
      plan.periods.min, std::ceil(plan.n / (plan.target + plan.tolerance / 2)));
  if (low > LAST_TIME) return std::nullopt;
  double high = std::clamp(
      std::max({static_cast<double>(plan.periods.max),
                std::ceil(1 / (2 * plan.tolerance)), std::floor(low * ratio)}),
      low, double{LAST_TIME});
  period_range range{static_cast<int>(low), static_cast<int>(high)};
  plan.periods = range;
  if (probe(plan).within < PROBE_WITHIN) return std::nullopt;
  return range;
}

// "; --periods A:B would reach it", or nothing when no range found does.
std::string periods_hint(const draw_plan& plan) {
  std::optional<period_range> range = range_that_reaches(plan);
  if (!range) return "";
  return printed("; --periods %d:%d would reach it", range->min, range->max);
}

// The sum over k of (-1)^k C(n, k) (1 - k / total)^(n - 1): the volume of the
// part of the simplex inside the unit cube, over the simplex's. Far above n / 2
// the terms cancel, so the mirror image x -> 1 - x is used there.
double acceptance_below_half(int n, double total) {
  double sum = 0;
  double choose = 1;  // C(n, k)
  for (int k = 0; k <= n && k < total; ++k) {
    sum += (k % 2 == 0 ? 1 : -1) * choose * std::pow(1 - k / total, n - 1);
    choose = choose * (n - k) / (k + 1);
  }
  return std::clamp(sum, 0.0, 1.0);
}

// The value with at most four decimals and no trailing zeros.
std::string short_decimal(const mpq_class& value) {
  std::string text = decimal_text(value, 4);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

double uunifast_acceptance(int n, double total) {
  if (total <= 1) return 1;
  if (total >= n) return 0;
  if (total <= n / 2.0) return acceptance_below_half(n, total);
  // The cube's part of the simplex of sum U mirrors the one of sum n - U,
  // and a simplex's volume grows as its sum to the power n - 1.
  double mirror = n - total;
  return acceptance_below_half(n, mirror) * std::pow(mirror / total, n - 1);
}

// Bisection on the acceptance, which falls as the total rises above 1.
double uunifast_limit(int n) {
  if (n <= 1) return n;
  double low = 1, high = n;
  for (int k = 0; k < 60; ++k) {
    double mid = (low + high) / 2;
    if (uunifast_acceptance(n, mid) >= UUNIFAST_MIN_ACCEPTANCE)
      low = mid;
    else
      high = mid;
  }
  return std::floor(low * 1000) / 1000;
}

std::string point_refusal(const gen_options& options, const char* label) {
  draw_plan plan = plan_draws(options);
  std::string point = shortest_text(options.utilisation);
  std::string tolerance = shortest_text(options.tolerance);
  mpq_class least(options.n, longest_period(plan));
  least.canonicalize();
  double greatest = std::min<double>(options.n, uunifast_limit(options.n));
  std::string span = printed("from %s to %s", short_decimal(least).c_str(),
                             shortest_text(greatest).c_str());
  if (options.utilisation > greatest) {
    return printed(
        "%s %s with %d tasks is out of reach: UUniFast-Discard finds shares of at most 1 each only up to %s with %d tasks (the utilisation reachable lies %s)",
        label, point.c_str(), options.n, shortest_text(greatest).c_str(),
        options.n, span.c_str());
  }
  if (plan.exact_target + plan.exact_tolerance < least) {
    return printed(
        "%s %s with %d tasks is out of reach within --tolerance %s: with periods up to %d the utilisation reachable lies %s%s",
        label, point.c_str(), options.n, tolerance.c_str(),
        longest_period(plan), span.c_str(), periods_hint(plan).c_str());
  }
  probe_result found = probe(plan);
  if (found.within >= PROBE_WITHIN) return "";
  if (!plan.divisors.empty()) {
    return printed(
        "%s %s with %d tasks is out of reach within --tolerance %s: only %d of %d trial draws came within it from the %zu divisor%s of --hyperperiod %d in --periods %d:%d (the utilisation reachable lies %s)",
        label, point.c_str(), options.n, tolerance.c_str(), found.within,
        PROBE_DRAWS, plan.divisors.size(), plan.divisors.size() == 1 ? "" : "s",
        *options.hyperperiod, options.periods.min, options.periods.max,
        span.c_str());
  }
  return printed(
      "%s %s with %d tasks is out of reach within --tolerance %s: only %d of %d trial draws came within it (in most draws the periods allow no utilisation below %s; the utilisation reachable lies %s)%s",
      label, point.c_str(), options.n, tolerance.c_str(), found.within,
      PROBE_DRAWS,
      shortest_text(std::round(found.typical_least * 1000) / 1000).c_str(),
      span.c_str(), periods_hint(plan).c_str());
}

}  // namespace tickplan
