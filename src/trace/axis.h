// The spacing of the labels on the time axis.
#ifndef TICKPLAN_TRACE_AXIS_H_
#define TICKPLAN_TRACE_AXIS_H_

#include <cstdint>

namespace tickplan {

/// The smallest step of 1, 2, 5, 10, 20, 50, ... ticks whose labels, at
/// `pixels_per_tick`, lie at least `label_pixels` apart.
int64_t axis_step(double pixels_per_tick, double label_pixels);

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_AXIS_H_
