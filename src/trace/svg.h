// A run drawn as a Gantt chart in SVG: one lane per task, a box for every
// run of ticks, the deadline marks, a time axis and a legend.
#ifndef TICKPLAN_TRACE_SVG_H_
#define TICKPLAN_TRACE_SVG_H_

#include <string>

#include "driver/simulate.h"
#include "taskset/task_set.h"

namespace tickplan {

/// Which ticks to draw and how wide.
struct svg_view {
  int from = 0;      ///< first tick drawn
  int to = 0;        ///< last tick drawn, 0 <= from <= to <= max_time
  int width = 1600;  ///< pixels of timeline the ticks may take at most
};

/// The picture of the run as a self-contained SVG document.
std::string run_svg(const task_set& set, const run_result& result,
                    const svg_view& view);

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_SVG_H_
