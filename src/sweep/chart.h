// acceptance.svg: the acceptance ratio of each test against utilisation.
#ifndef TICKPLAN_SWEEP_CHART_H_
#define TICKPLAN_SWEEP_CHART_H_

#include <string>

#include "sweep/acceptance.h"

namespace tickplan {

/// One colour of the Okabe-Ito palette, which colour-blind readers tell
/// apart, and one marker shape per test.
struct test_style {
  const char* colour;
  const char* marker;  ///< circle, square, triangle, diamond, nabla, plus,
                       ///< cross, star, pentagon
};

/// The style of each test, in the order of TEST_NAMES.
extern const std::array<test_style, TEST_COUNT> TEST_STYLES;

/// The whole self-contained SVG picture under `title`: axes with ticks and
/// labels, the x axis at the mean exact utilisation of each point's sets;
/// one line with markers and Wilson-interval error bars per curve, tests
/// of equal ratios at every point sharing one curve and one legend entry
/// ("rm-exact = sim-rm"); a curve dashed, its entry marked "(up to
/// MAXTIME)", when its simulations did not cover every hyperperiod. The
/// same tally gives the same bytes.
std::string acceptance_svg(const acceptance_tally& tally,
                           const std::string& title);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_CHART_H_
