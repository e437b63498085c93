#include "trace/axis.h"

namespace tickplan {

int64_t axis_step(double pixels_per_tick, double label_pixels) {
  static constexpr int64_t factors[] = {1, 2, 5};
  for (int64_t decade = 1;; decade *= 10) {
    for (int64_t factor : factors) {
      int64_t step = factor * decade;
      // Past any run's length one label is all there is; stop there.
      if (static_cast<double>(step) * pixels_per_tick >= label_pixels ||
          step >= 1'000'000'000)
        return step;
    }
  }
}

}  // namespace tickplan
