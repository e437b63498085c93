#include "trace/runs.h"

namespace tickplan {

std::vector<job_run> job_runs(const task_set& set,
                              const std::string& timeline) {
  std::vector<job_run> runs;
  for (std::size_t t = 0; t < timeline.size(); ++t) {
    char holder = timeline[t];
    auto index = static_cast<std::size_t>(holder - 'a');
    if (holder < 'a' || index >= set.tasks.size()) continue;
    int tick = static_cast<int>(t);
    int instance = tick / set.tasks[index].period + 1;
    if (!runs.empty() && runs.back().task == holder &&
        runs.back().instance == instance && runs.back().end == tick) {
      ++runs.back().end;
    } else {
      runs.push_back({holder, instance, tick, tick + 1});
    }
  }
  return runs;
}

std::vector<lane_box> lane_boxes(const std::vector<job_run>& runs,
                                 double pixels_per_tick) {
  std::vector<lane_box> boxes;
  for (const job_run& r : runs) {
    // Runs far apart, or both wide enough to be seen, stay boxes of their
    // own, so two jobs back to back are two boxes.
    bool close =
        !boxes.empty() && (r.start - boxes.back().end) * pixels_per_tick < 1.0;
    bool narrow =
        !boxes.empty() &&
        ((boxes.back().end - boxes.back().start) * pixels_per_tick < 1.0 ||
         (r.end - r.start) * pixels_per_tick < 1.0);
    if (close && narrow) {
      lane_box& b = boxes.back();
      b.end = r.end;
      b.last_instance = r.instance;
      ++b.runs;
      b.executed += r.end - r.start;
    } else {
      boxes.push_back(
          {r.task, r.start, r.end, r.instance, r.instance, 1, r.end - r.start});
    }
  }
  return boxes;
}

std::vector<lane_mark> lane_marks(const std::vector<lane_mark>& marks,
                                  double pixels_per_tick, double min_pixels) {
  std::vector<lane_mark> gathered;
  for (const lane_mark& m : marks) {
    // Measured from the group's first mark, so a group never spans more
    // than `min_pixels` and dense marks still show where they lie.
    if (!gathered.empty() &&
        (m.tick - gathered.back().tick) * pixels_per_tick < min_pixels) {
      lane_mark& g = gathered.back();
      g.last_tick = m.last_tick;
      g.last_instance = m.last_instance;
      g.count += m.count;
    } else {
      gathered.push_back(m);
    }
  }
  return gathered;
}

}  // namespace tickplan
