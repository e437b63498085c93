// The stretches of ticks that each job held the processor, and how they
// are gathered when the picture has less than a pixel for them.
#ifndef TICKPLAN_TRACE_RUNS_H_
#define TICKPLAN_TRACE_RUNS_H_

#include <string>
#include <vector>

#include "taskset/task_set.h"

namespace tickplan {

/// Ticks [start, end) that one instance of a task held without a break.
struct job_run {
  char task;
  int instance;
  int start;
  int end;
};

/// The runs of a timeline (a holder letter per tick, Z idle), in order of
/// their first tick; a task's instance at tick t is t / period + 1.
std::vector<job_run> job_runs(const task_set& set, const std::string& timeline);

/// One box of a lane: a run, or neighbouring runs of one task whose gaps
/// are narrower than a pixel, drawn as one.
struct lane_box {
  char task;
  int start;  ///< first tick of the first run
  int end;    ///< end of the last run
  int first_instance;
  int last_instance;
  int runs = 1;      ///< how many runs it stands for
  int executed = 0;  ///< ticks those runs held the processor
};

/// The boxes of one task's runs (in order) at the scale: a run less than a
/// pixel from the box before is merged into it when either is narrower
/// than a pixel.
std::vector<lane_box> lane_boxes(const std::vector<job_run>& runs,
                                 double pixels_per_tick);

/// One deadline mark, or marks of one lane that lie within `min_pixels`
/// of the group's first.
struct lane_mark {
  int tick;
  int instance;
  int last_tick;
  int last_instance;
  int count = 1;
};

/// The marks (ticks and instances, in order) gathered at the scale.
std::vector<lane_mark> lane_marks(const std::vector<lane_mark>& marks,
                                  double pixels_per_tick, double min_pixels);

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_RUNS_H_
