/*
 * Draws a model's run as an SVG Gantt chart, put into the sink piece by piece. write_model_svg
 * fixes a frame that turns ticks into x and lanes into y, then writes the background, the lanes,
 * the boxes, the marks and the axis; later elements cover earlier ones, so this order counts.
 * Slices pass through one lane_boxes per task, which joins runs too close to tell apart. Those
 * objects keep references to the frame and the sink, which must outlive them.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "cli/text.h"
#include "model/feasibility.h"
#include "numtext/numtext.h"
#include "trace/model_outputs.h"
#include "trace/palette.h"

namespace tickplan {

namespace {

constexpr double MAX_PIXELS_PER_TICK = 40;
constexpr int TOP = 50;
constexpr int LANE_HEIGHT = 34;
constexpr int LANE_GAP = 6;
constexpr int BOX_INSET = 7;
constexpr int BOX_HEIGHT = 20;
constexpr int LABEL_WIDTH = 170;
constexpr double MARK_GAP_PIXELS = 3;  // closer marks of a lane are drawn once

std::string px(double value) {
  std::string text = fixed_text(value, 2);
  // The test for a point protects the zeros of whole numbers: 12.50 becomes 12.5 and 12.00 becomes
  // 12, but 100 would stay 100.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A tiny negative value rounds to -0.00, which the trimming turns into -0.
  return text == "-0" ? "0" : text;
}

std::string num(int64_t value) {
  return std::to_string(value);
}

// A step between axis labels of 1, 2 or 5 times a power of ten that keeps
// labels at least 60 pixels apart.
int64_t axis_step(double scale) {
  int64_t step = 1;
  // The leading digit picks the next step, giving 1, 2, 5, 10, 20, 50. At 1.6 pixels a tick, 20
  // gives 32 pixels and 50 gives 80, so 50 is returned. scale must be above 0 for the loop to
  // reach its end.
  while (static_cast<double>(step) * scale < 60) {
    int64_t digits = step;
    while (digits >= 10) digits /= 10;
    step = digits == 1 ? step * 2 : digits == 2 ? step / 2 * 5 : step * 2;
  }
  return step;
}

struct frame {
  int64_t from;
  int64_t to;  // inclusive
  double scale;
  double x0;
  double x(int64_t tick) const {
    // This is the left edge of a tick; its right edge is x(tick + 1).
    return x0 + static_cast<double>(tick - from) * scale;
  }
  int lane_top(std::size_t lane) const {
    return TOP + static_cast<int>(lane) * (LANE_HEIGHT + LANE_GAP);
  }
};

// A task's boxes, runs of ticks closer than a pixel drawn as one.
class lane_boxes {
 public:
  lane_boxes(const frame& f, std::size_t lane, std::string name,
             text_sink& sink)
      : f_(f), lane_(lane), name_(std::move(name)), sink_(sink) {}
  void add(int64_t start, int64_t end, bool late) {
    // Calls for a lane must come in rising order of start. At 0.01 pixels a tick, a gap of 50
    // ticks is half a pixel and joins, while one of 200 starts a new box. A change of late also
    // splits, since a box has one outline.
    if (runs_ > 0 && f_.x(start) - f_.x(end_) < 1 && late == late_) {
      end_ = end;
      ++runs_;
      return;
    }
    flush();
    start_ = start;
    end_ = end;
    late_ = late;
    runs_ = 1;
  }
  // Writes the pending box and must be called after the last add, or that box is lost. A second
  // call does nothing.
  void flush() {
    if (runs_ == 0) return;
    double x = f_.x(start_);
    double w = std::max(1.0, f_.x(end_) - x);
    int y = f_.lane_top(lane_) + BOX_INSET;
    // end_ is exclusive: a run from 3 to 5 has data-end 5, but its title says ticks 3 to 4. name_
    // must be escaped already.
    sink_.put("<rect class=\"run" + std::string(late_ ? " late" : "") +
              (runs_ > 1 ? " merged" : "") + "\" data-task=\"" +
              num(static_cast<int64_t>(lane_) + 1) + "\" data-start=\"" +
              num(start_) + "\" data-end=\"" + num(end_) + "\" x=\"" + px(x) +
              "\" y=\"" + num(y) + "\" width=\"" + px(w) + "\" height=\"" +
              num(BOX_HEIGHT) + "\" fill=\"" + task_colour(lane_) + "\"" +
              (late_ ? std::string(" stroke=\"") + MISS_COLOUR +
                           "\" stroke-width=\"2\""
                     : "") +
              "><title>" + name_ + ": ticks " + num(start_) + " to " +
              num(end_ - 1) + (late_ ? ", late" : "") + "</title></rect>\n");
    runs_ = 0;
  }

 private:
  const frame& f_;
  std::size_t lane_;
  std::string name_;
  text_sink& sink_;
  int64_t start_ = 0;
  int64_t end_ = 0;
  bool late_ = false;
  int runs_ = 0;
};

}  // namespace

void write_model_svg(const model_run& run, const model_view& view,
                     text_sink& sink) {
  const model& m = *run.m;
  const engine_result& r = *run.result;
  frame f;
  f.from = view.from;
  // Guarantees at least one tick, so the division below is never by zero.
  f.to = std::max(view.from, view.to);
  const double ticks = static_cast<double>(f.to - f.from + 1);
  // Ticks 0 to 99 at a width of 1600 give 16 pixels each; ticks 0 to 9 would give 160 and are held
  // to 40, so the chart is then narrower than asked.
  f.scale = std::min(MAX_PIXELS_PER_TICK, view.width / ticks);
  f.x0 = LABEL_WIDTH + 10;
  const double right = f.x(f.to + 1);
  const std::size_t lanes = m.tasks.size();
  const int axis_y = f.lane_top(lanes) + 2;
  const double width = right + 20;
  const int height = axis_y + 40;
  sink.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  sink.put("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(width) +
           "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + px(width) +
           " " + num(height) +
           "\" font-family=\"sans-serif\" font-size=\"12\" data-from=\"" +
           num(f.from) + "\" data-to=\"" + num(f.to) + "\">\n");
  sink.put("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");
  sink.put("<text x=\"10\" y=\"22\" font-size=\"15\" font-weight=\"bold\">" +
           xml_escape(m.name) + " \xe2\x80\x94 " + name_of(run.policy) +
           (run.preemptive ? "" : ", non-preemptive") + "</text>\n");
  feasibility interval = feasibility_interval(m);
  sink.put(
      "<text x=\"10\" y=\"40\">ticks " + num(f.from) + " to " + num(f.to) +
      "; " + num(r.misses) +
      (r.misses == 1 ? " deadline missed" : " deadlines missed") +
      "; arrivals below a lane, deadlines above it; feasibility interval " +
      (interval.end ? "0 to " + num(*interval.end) : "past 2^62") +
      (interval.sample ? "; one sample, not a proof" : "") + "</text>\n");
  std::vector<std::string> names;
  for (std::size_t i = 0; i < lanes; ++i) {
    names.push_back(xml_escape(m.tasks[i].name));
    int top = f.lane_top(i);
    sink.put("<rect class=\"lane\" x=\"" + px(f.x0) + "\" y=\"" + num(top) +
             "\" width=\"" + px(right - f.x0) + "\" height=\"" +
             num(LANE_HEIGHT) + "\" fill=\"#f4f4f4\"/>\n");
    sink.put("<text x=\"10\" y=\"" + num(top + 21) + "\">" + names[i] +
             "</text>\n");
  }
  // The boxes, lane by lane in the order of the run.
  std::vector<lane_boxes> boxes;
  for (std::size_t i = 0; i < lanes; ++i)
    boxes.emplace_back(f, i, names[i], sink);
  for (const engine_slice& s : r.slices) {
    if (s.task < 0 || s.end <= f.from || s.start > f.to) continue;
    // A whole slice is late or not by its start: with a miss at 10, a slice starting at 10 is late
    // and one starting at 8 is not. s.job is tested first because a negative one can't index jobs.
    bool late = s.job >= 0 &&
                r.jobs[static_cast<std::size_t>(s.job)].missed_at >= 0 &&
                r.jobs[static_cast<std::size_t>(s.job)].missed_at <= s.start;
    // Clipped to the view, with to + 1 as the exclusive end: a view of 10 to 19 cuts a slice from
    // 5 to 30 down to 10 to 20.
    boxes[static_cast<std::size_t>(s.task)].add(
        std::max(s.start, f.from), std::min(s.end, f.to + 1), late);
  }
  for (lane_boxes& b : boxes) b.flush();
  // Arrival marks below the lane, deadline marks above it, a red line at a
  // missed deadline; marks of a lane closer than a few pixels drawn once.
  std::vector<double> last_arrival(lanes, -1e9), last_deadline(lanes, -1e9);
  for (const engine_job& j : r.jobs) {
    auto lane = static_cast<std::size_t>(j.task);
    int top = f.lane_top(lane);
    if (j.arrival >= f.from && j.arrival <= f.to) {
      double x = f.x(j.arrival);
      // Distance counts from the last mark drawn, not the last one seen: of marks at 0, 2 and 4
      // pixels, those at 0 and 4 remain.
      if (x - last_arrival[lane] >= MARK_GAP_PIXELS) {
        last_arrival[lane] = x;
        sink.put("<path class=\"arrival\" d=\"M" + px(x) + " " +
                 num(top + LANE_HEIGHT) + "l-3 5h6z\" fill=\"#444444\"/>\n");
      }
    }
    // to + 1 is allowed because a deadline there falls on the right edge of the last tick.
    if (j.deadline >= f.from && j.deadline <= f.to + 1) {
      double x = f.x(j.deadline);
      // Misses skip the thinning, so crowded ones are all drawn.
      if (j.missed_at >= 0) {
        sink.put("<g class=\"miss\" data-task=\"" + num(j.task + 1) +
                 "\" data-instance=\"" + num(j.instance) + "\" data-tick=\"" +
                 num(j.deadline) + "\"><line x1=\"" + px(x) + "\" y1=\"" +
                 num(top) + "\" x2=\"" + px(x) + "\" y2=\"" +
                 num(top + LANE_HEIGHT) + "\" stroke=\"" + MISS_COLOUR +
                 "\" stroke-width=\"3\"/><title>" + names[lane] + ", job " +
                 num(j.instance) + ": deadline " + num(j.deadline) +
                 " missed</title></g>\n");
      } else if (x - last_deadline[lane] >= MARK_GAP_PIXELS) {
        last_deadline[lane] = x;
        sink.put("<path class=\"deadline\" d=\"M" + px(x) + " " + num(top) +
                 "l-3 -5h6z\" fill=\"#0072b2\"/>\n");
      }
    }
    if (j.dropped_at >= f.from && j.dropped_at <= f.to) {
      double x = f.x(j.dropped_at);
      sink.put(
          "<path class=\"lost\" d=\"M" + px(x) + " " +
          num(top + LANE_HEIGHT / 2 - 5) + "l5 5l-5 5l-5 -5z\" fill=\"" +
          LOST_COLOUR + "\"><title>" + names[lane] + ", job " +
          num(j.instance) +
          ": dropped, it could no longer meet its deadline</title></path>\n");
    }
  }
  // The axis.
  sink.put("<line x1=\"" + px(f.x0) + "\" y1=\"" + num(axis_y) + "\" x2=\"" +
           px(right) + "\" y2=\"" + num(axis_y) + "\" stroke=\"#000000\"/>\n");
  int64_t step = axis_step(f.scale);
  // Rounds from up to a multiple of step: 130 with step 50 gives 179 / 50 * 50 = 150. Running on
  // to to + 1 lets the right edge have a label.
  for (int64_t t = (f.from + step - 1) / step * step; t <= f.to + 1;
       t += step) {
    double x = f.x(t);
    sink.put("<line x1=\"" + px(x) + "\" y1=\"" + num(axis_y) + "\" x2=\"" +
             px(x) + "\" y2=\"" + num(axis_y + 5) +
             "\" stroke=\"#000000\"/><text x=\"" + px(x) + "\" y=\"" +
             num(axis_y + 18) + "\" text-anchor=\"middle\">" + num(t) +
             "</text>\n");
  }
  sink.put("</svg>\n");
}

}  // namespace tickplan
