// The documents of a model's run on the engine: the jobs as CSV and JSON,
// the per-task text report, and the SVG Gantt chart.
#ifndef TICKPLAN_TRACE_MODEL_OUTPUTS_H_
#define TICKPLAN_TRACE_MODEL_OUTPUTS_H_

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "model/model.h"
#include "trace/sink.h"

namespace tickplan {

/// What a document of a model's run says besides the run.
struct model_run {
  const model* m;
  std::string file;  ///< the file it was read from
  engine_policy policy;
  bool preemptive;
  const engine_result* result;
};

/// The CSV header of a model's jobs, without a line end.
std::string model_csv_header();
/// One line per job, in the order of the run.
void write_model_csv(const model_run& run, text_sink& sink);
/// The run as one JSON object: the model's name, policy, horizon, the
/// feasibility interval, the counts, the jobs, the misses and doomed jobs.
void write_model_json(const model_run& run, text_sink& sink);
/// Per task: jobs, misses, worst, mean and best response time, worst
/// lateness and preemptions; the feasibility interval and the verdict.
void write_model_text(const model_run& run, text_sink& sink);

/// The ticks and width of a picture.
struct model_view {
  int64_t from = 0;
  int64_t to = 0;  ///< inclusive
  int width = 1600;
};
/// The Gantt chart: a lane per task, a box per run of ticks, arrival marks
/// below the lane and deadline marks above it, a red line at each missed
/// deadline and a hatched end on each job that finished late.
void write_model_svg(const model_run& run, const model_view& view,
                     text_sink& sink);

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_MODEL_OUTPUTS_H_
