#include "gen/uunifast.h"

#include <algorithm>
#include <cmath>

namespace tickplan {

// The remaining sum is split one share at a time: the sum left for the last
// k shares is the previous one times a draw raised to 1/k, the distribution
// of the largest of k uniform draws.
std::vector<double> uunifast(int n, double total, random_source& random) {
  std::vector<double> shares;
  shares.reserve(static_cast<std::size_t>(n));
  double left = total;
  for (int i = 1; i < n; ++i) {
    double next = left * std::pow(random.unit(), 1.0 / (n - i));
    shares.push_back(left - next);
    left = next;
  }
  shares.push_back(left);
  return shares;
}

uunifast_draw uunifast_discard(int n, double total, random_source& random,
                               int max_draws) {
  uunifast_draw draw;
  for (int k = 0; k < max_draws; ++k) {
    std::vector<double> shares = uunifast(n, total, random);
    if (std::all_of(shares.begin(), shares.end(),
                    [](double u) { return u <= 1.0; })) {
      draw.shares = std::move(shares);
      return draw;
    }
    ++draw.discarded;
  }
  return draw;
}

}  // namespace tickplan
