// acceptance.svg: the acceptance ratio of each test against utilisation.
#ifndef TICKPLAN_SWEEP_CHART_H_
#define TICKPLAN_SWEEP_CHART_H_

#include <string>

#include "sweep/acceptance.h"

namespace tickplan {

/// One colour of the Okabe-Ito palette, which colour-blind readers tell
/// apart, and one marker shape per test; the simulations' lines dashed.
struct test_style {
  const char* colour;
  const char* marker;  ///< circle, square, triangle, diamond, nabla, plus, cross, star, pentagon
  bool dashed;
};

/// The style of each test, in the order of TEST_NAMES.
extern const std::array<test_style, TEST_COUNT> TEST_STYLES;

/// The whole self-contained SVG picture under `title`: axes with ticks and
/// labels, one line with markers per test and a legend. The same tally
/// gives the same bytes.
std::string acceptance_svg(const acceptance_tally& tally, const std::string& title);

}  // namespace tickplan

#endif  // TICKPLAN_SWEEP_CHART_H_
