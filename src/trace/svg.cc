#include "trace/svg.h"

#include <algorithm>

#include "numtext/numtext.h"
#include "policies/policy_table.h"
#include "trace/axis.h"
#include "trace/palette.h"
#include "trace/runs.h"
#include "trace/text.h"

namespace tickplan {

namespace {

// The grid of the picture, in pixels.
constexpr double MAX_PIXELS_PER_TICK = 40;
constexpr int TOP = 58;  // the first lane's top, below the title
constexpr int LANE_HEIGHT = 34;
constexpr int LANE_GAP = 6;
constexpr int BOX_INSET = 7;  // room above and below a box for the marks
constexpr int BOX_HEIGHT = 20;
constexpr int MARK_SIZE = 6;
constexpr double CHAR_PIXELS = 7;        // a generous average at font size 12
constexpr double DENSE_MARK_PIXELS = 8;  // closer release marks become a line

// A coordinate with at most two decimals and no trailing zeros, the same
// bytes on every machine.
std::string px(double value) {
  std::string text = fixed_text(value, 2);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

// The shortest text that reads back as exactly `value`.
std::string exact(double value) {
  return shortest_text(value);
}

std::string num(int value) {
  return std::to_string(value);
}

// "tick 5" or "ticks 5 to 9" for the ticks [start, end).
std::string ticks_text(int start, int end) {
  return end - start == 1 ? "tick " + num(start)
                          : "ticks " + num(start) + " to " + num(end - 1);
}

struct layout {
  int from;
  int to;
  double scale;    // pixels per tick
  double x0;       // left edge of tick `from`
  double label_x;  // left edge of the lane names
  double timeline_width;
  int lanes;

  double x(int tick) const { return x0 + (tick - from) * scale; }
  int lane_top(std::size_t lane) const {
    return TOP + static_cast<int>(lane) * (LANE_HEIGHT + LANE_GAP);
  }
  int axis_y() const { return lane_top(static_cast<std::size_t>(lanes)) + 2; }
};

// The second line of a lane's label: what sets the task apart, if anything.
std::string lane_tag(const task_set& set, const run_result& result,
                     std::size_t index) {
  if (!set.tasks[index].critical) return "";
  if (result.policy == 'm' &&
      result.rejected.find(task_letter(index)) != std::string::npos) {
    return "HIGH, outside the critical set";
  }
  return "HIGH";
}

layout make_layout(const task_set& set, const run_result& result,
                   const svg_view& view) {
  std::size_t label_chars = 0;
  for (std::size_t i = 0; i < set.tasks.size(); ++i) {
    label_chars = std::max({label_chars, set.tasks[i].name.size() + 3,
                            lane_tag(set, result, i).size()});
  }
  layout l{};
  l.from = view.from;
  l.to = view.to;
  int ticks = view.to - view.from + 1;
  l.scale =
      std::min(MAX_PIXELS_PER_TICK, static_cast<double>(view.width) / ticks);
  l.label_x = 12;
  l.x0 = std::clamp(static_cast<double>(label_chars) * CHAR_PIXELS + 30, 140.0,
                    440.0);
  l.timeline_width = ticks * l.scale;
  l.lanes = static_cast<int>(set.tasks.size());
  return l;
}

// Appends a text element; `escaped` is already XML text.
void text_element(std::string& svg, double x, double y,
                  const std::string& escaped, const char* extra = "") {
  svg += "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\"" + extra + ">" +
         escaped + "</text>\n";
}

// The document's title (what a browser shows for the file) and the lines
// above the lanes: the caption, then what the window and scale are.
void draw_heading(std::string& svg, const task_set& set,
                  const run_result& result, const layout& l,
                  const std::string& caption) {
  svg += "<title>" + caption + "</title>\n";
  text_element(svg, l.label_x, 24, caption,
               " font-size=\"16\" font-weight=\"bold\"");
  std::string shown = "ticks " + num(l.from) + " to " + num(l.to);
  if (l.from != 0 || l.to != set.max_time)
    shown += " of 0 to " + num(set.max_time);
  shown += ", " + px(l.scale) + " pixels per tick";
  if (result.policy == 'm') {
    shown += ", critical set: " + (result.critical_set.empty()
                                       ? std::string("none")
                                       : result.critical_set);
  }
  text_element(svg, l.label_x, 44, shown, " fill=\"#444444\"");
}

// The light bands behind the lanes and the grid at the labelled ticks.
void draw_background(std::string& svg, const layout& l, int64_t step) {
  for (int lane = 0; lane < l.lanes; ++lane) {
    svg += "<rect x=\"" + px(l.x0) + "\" y=\"" +
           num(l.lane_top(static_cast<std::size_t>(lane))) + "\" width=\"" +
           px(l.timeline_width) + "\" height=\"" + num(LANE_HEIGHT) +
           "\" fill=\"#f2f2f2\"/>\n";
  }
  std::string grid;
  for (int64_t t = (l.from + step - 1) / step * step; t <= l.to; t += step) {
    grid += "M" + px(l.x(static_cast<int>(t))) + " " + num(TOP) + "V" +
            num(l.axis_y());
  }
  if (!grid.empty())
    svg += "<path d=\"" + grid + "\" stroke=\"#d8d8d8\" fill=\"none\"/>\n";
}

// The lane's letter and name at the left, and under them HIGH for a
// critical task (and, under MUF, whether it was left out of the set).
void draw_label(std::string& svg, const task_set& set, const run_result& result,
                const layout& l, std::size_t index) {
  int top = l.lane_top(index);
  text_element(svg, l.label_x, top + 15, std::string(1, task_letter(index)),
               " font-weight=\"bold\"");
  text_element(svg, l.label_x + 16, top + 15,
               xml_escape(set.tasks[index].name));
  std::string tag = lane_tag(set, result, index);
  if (!tag.empty())
    text_element(svg, l.label_x + 16, top + 29, tag,
                 " font-size=\"10\" fill=\"#444444\"");
}

// The boxes of one lane's runs, merged where the scale leaves less than a
// pixel between them, each at least a pixel wide.
void draw_boxes(std::string& svg, const std::vector<job_run>& runs,
                const std::string& who, const layout& l, int top,
                const char* colour) {
  std::vector<lane_box> boxes = lane_boxes(runs, l.scale);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const lane_box& b = boxes[i];
    int shown_start = std::max(b.start, l.from);
    int shown_end = std::min(b.end, l.to + 1);
    double width = std::max(1.0, (shown_end - shown_start) * l.scale);
    // A pixel of space where the next job of the task follows at once.
    if (i + 1 < boxes.size() && boxes[i + 1].start == b.end && width >= 4)
      width -= 1;
    std::string title;
    if (b.runs == 1) {
      title = who + ", instance " + num(b.first_instance) + ": " +
              ticks_text(b.start, b.end);
    } else {
      title = who + ": " + num(b.runs) + " runs of instances " +
              num(b.first_instance) + " to " + num(b.last_instance) + ", " +
              num(b.executed) + " ticks run from tick " + num(b.start) +
              " to tick " + num(b.end - 1);
    }
    svg += "<rect class=\"";
    svg += b.runs == 1 ? "run" : "run merged";
    svg += "\" data-task=\"" + std::string(1, b.task) + "\" data-start=\"" +
           num(b.start) + "\" data-end=\"" + num(b.end) + "\"";
    if (b.runs > 1)
      svg += " data-runs=\"" + num(b.runs) + "\" data-executed=\"" +
             num(b.executed) + "\"";
    svg += " x=\"" + px(l.x(shown_start)) + "\" y=\"" + num(top + BOX_INSET) +
           "\" width=\"" + px(width) + "\" height=\"" + num(BOX_HEIGHT) +
           "\" fill=\"" + colour + "\"><title>" + title + "</title></rect>\n";
  }
}

// The release marks (triangles up at the lane's foot) and the deadline
// marks (triangles down at its head) in the window; where they would crowd
// each other, a line along the lane says the same.
void draw_periods(std::string& svg, const layout& l, int top, int period,
                  const std::string& who) {
  int bottom = top + LANE_HEIGHT;
  if (period * l.scale < DENSE_MARK_PIXELS) {
    std::string d = "M" + px(l.x0) + " " + num(bottom - 1) + "h" +
                    px(l.timeline_width) + "M" + px(l.x0) + " " + num(top + 1) +
                    "h" + px(l.timeline_width);
    svg += "<path class=\"periods dense\" d=\"" + d +
           "\" stroke=\"#333333\" stroke-width=\"2\"><title>" + who +
           ": released every " + num(period) +
           " ticks, each deadline at the next release</title></path>\n";
    return;
  }
  std::string releases, deadlines;
  for (int t = (l.from + period - 1) / period * period; t <= l.to;
       t += period) {
    std::string x = px(l.x(t) - MARK_SIZE / 2.0);
    releases += "M" + x + " " + num(bottom) + "h" + num(MARK_SIZE) + "l-3-" +
                num(MARK_SIZE) + "z";
    if (t > 0)
      deadlines += "M" + x + " " + num(top) + "h" + num(MARK_SIZE) + "l-3 " +
                   num(MARK_SIZE) + "z";
  }
  if (!releases.empty())
    svg +=
        "<path class=\"release\" d=\"" + releases + "\" fill=\"#333333\"/>\n";
  if (!deadlines.empty())
    svg +=
        "<path class=\"deadline\" d=\"" + deadlines + "\" fill=\"#333333\"/>\n";
}

// The missed deadlines (red lines with the instance number where there is
// room for it) and the lost-deadline moments (black dashed lines with a
// diamond) of one lane.
void draw_failures(std::string& svg, const run_result& result, const layout& l,
                   int top, char letter, int period, const std::string& who) {
  for (event_kind kind : {event_kind::lost, event_kind::failure}) {
    std::vector<lane_mark> marks;
    for (const run_event& e : result.events) {
      if (e.kind == kind && e.task == letter && e.tick >= l.from &&
          e.tick <= l.to) {
        marks.push_back({e.tick, e.instance, e.tick, e.instance, 1});
      }
    }
    double label_end = -1e9;
    for (const lane_mark& m : lane_marks(marks, l.scale, 3)) {
      bool miss = kind == event_kind::failure;
      std::string x = px(l.x(m.tick));
      svg += "<g class=\"" + std::string(miss ? "miss" : "lost") +
             (m.count > 1 ? " merged" : "") + "\" data-task=\"" + letter +
             "\" data-instance=\"" + num(m.instance) + "\" data-tick=\"" +
             num(m.tick) + "\"";
      if (m.count > 1) {
        svg += " data-count=\"" + num(m.count) + "\" data-last-instance=\"" +
               num(m.last_instance) + "\" data-last-tick=\"" +
               num(m.last_tick) + "\"";
      }
      svg += "><title>" + who;
      if (m.count > 1) {
        svg += ": " + num(m.count) +
               (miss ? " missed deadlines" : " lost deadlines") +
               " of instances " + num(m.instance) + " to " +
               num(m.last_instance) + ", ticks " + num(m.tick) + " to " +
               num(m.last_tick);
      } else if (miss) {
        svg += ", instance " + num(m.instance) + ": Deadline Failure at tick " +
               num(m.tick);
      } else {
        svg += ", instance " + num(m.instance) + ": at tick " + num(m.tick) +
               " will lose its deadline at " + num(m.instance * period);
      }
      svg += "</title>";
      if (miss) {
        svg += "<path d=\"M" + x + " " + num(top - 3) + "V" +
               num(top + LANE_HEIGHT + 3) + "\" stroke=\"" + MISS_COLOUR +
               "\" stroke-width=\"3\"/>";
        std::string label = num(m.instance);
        double label_x = l.x(m.tick) + 4;
        if (m.count == 1 && label_x >= label_end) {
          svg +=
              "<text x=\"" + px(label_x) + "\" y=\"" + num(top + 21) +
              "\" font-size=\"11\" font-weight=\"bold\" fill=\"" + MISS_COLOUR +
              "\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\">" +
              label + "</text>";
          label_end =
              label_x + static_cast<double>(label.size()) * CHAR_PIXELS + 4;
        }
      } else {
        svg += "<path d=\"M" + x + " " + num(top) + "V" +
               num(top + LANE_HEIGHT) + "\" stroke=\"" + LOST_COLOUR +
               "\" stroke-width=\"2\" stroke-dasharray=\"4 2\"/><path d=\"M" +
               x + " " + num(top + 11) + "l5 6-5 6-5-6z\" fill=\"" +
               LOST_COLOUR + "\"/>";
      }
      svg += "</g>\n";
    }
  }
}

// The time axis under the lanes, labelled at every `step` ticks.
void draw_axis(std::string& svg, const layout& l, int64_t step) {
  int y = l.axis_y();
  std::string d = "M" + px(l.x0) + " " + num(y) + "h" + px(l.timeline_width);
  std::string labels;
  for (int64_t t = (l.from + step - 1) / step * step; t <= l.to; t += step) {
    std::string x = px(l.x(static_cast<int>(t)));
    d += "M" + x + " " + num(y) + "v5";
    labels += "<text x=\"" + x + "\" y=\"" + num(y + 17) + "\">" +
              num(static_cast<int>(t)) + "</text>";
  }
  svg += "<g class=\"axis\"><path d=\"" + d +
         "\" stroke=\"#333333\" fill=\"none\"/>\n";
  svg += "<g text-anchor=\"middle\" font-size=\"11\">" + labels + "</g>\n";
  text_element(svg, l.x0 + l.timeline_width + 28, y + 17, "tick",
               " font-size=\"11\" fill=\"#444444\"");
  svg += "</g>\n";
}

// The legend's symbols side by side, each followed by its words; returns
// the right edge it reached.
double draw_legend(std::string& svg, const layout& l, int y) {
  auto at = [&](double x) { return px(x); };
  double x = l.label_x;
  svg += "<g class=\"legend\" font-size=\"11\">\n";
  auto words = [&](double after, const char* text) {
    text_element(svg, after, y, text);
    x = after + static_cast<double>(std::string_view(text).size()) * 6.2 + 18;
  };
  svg += "<rect x=\"" + at(x) + "\" y=\"" + num(y - 10) +
         "\" width=\"14\" height=\"12\" fill=\"" + task_colour(0) + "\"/>";
  words(x + 18, "a task ran (one colour per task)");
  svg += "<path d=\"M" + at(x) + " " + num(y + 1) +
         "h6l-3-6z\" fill=\"#333333\"/>";
  words(x + 10, "release");
  svg += "<path d=\"M" + at(x) + " " + num(y - 9) +
         "h6l-3 6z\" fill=\"#333333\"/>";
  words(x + 10, "deadline");
  svg += "<path d=\"M" + at(x + 2) + " " + num(y - 12) + "v15\" stroke=\"" +
         MISS_COLOUR + "\" stroke-width=\"3\"/>";
  words(x + 8, "missed deadline, with its instance");
  svg += "<path d=\"M" + at(x + 5) + " " + num(y - 12) + "v15\" stroke=\"" +
         LOST_COLOUR +
         "\" stroke-width=\"2\" stroke-dasharray=\"4 2\"/><path d=\"M" +
         at(x + 5) + " " + num(y - 10) + "l4 5-4 5-4-5z\" fill=\"" +
         LOST_COLOUR + "\"/>";
  words(x + 13, "will lose its deadline");
  words(x, "empty: idle");
  svg += "</g>\n";
  return x;
}

}  // namespace

std::string run_svg(const task_set& set, const run_result& result,
                    const svg_view& view) {
  layout l = make_layout(set, result, view);
  const policy_row* policy = find_policy(result.policy);
  std::string caption = xml_escape(set.name) + ": " +
                        (policy != nullptr ? policy->display_name : "") + ", " +
                        num(result.ctx_switches) + " context switches";
  double label_pixels =
      static_cast<double>(num(l.to).size()) * CHAR_PIXELS + 10;
  int64_t step = axis_step(l.scale, label_pixels);
  int legend_y = l.axis_y() + 46;

  std::string body;
  draw_heading(body, set, result, l, caption);
  draw_background(body, l, step);
  std::vector<job_run> runs = job_runs(set, result.timeline);
  for (std::size_t i = 0; i < set.tasks.size(); ++i) {
    char letter = task_letter(i);
    int top = l.lane_top(i);
    std::string who =
        std::string(1, letter) + " (" + xml_escape(set.tasks[i].name) + ")";
    std::vector<job_run> lane;
    for (const job_run& r : runs) {
      if (r.task == letter && r.end > l.from && r.start <= l.to)
        lane.push_back(r);
    }
    body += "<g class=\"lane\" data-task=\"" + std::string(1, letter) +
            "\" data-top=\"" + num(top) + "\" data-bottom=\"" +
            num(top + LANE_HEIGHT) + "\">\n";
    draw_label(body, set, result, l, i);
    draw_periods(body, l, top, set.tasks[i].period, who);
    draw_boxes(body, lane, who, l, top, task_colour(i));
    draw_failures(body, result, l, top, letter, set.tasks[i].period, who);
    body += "</g>\n";
  }
  draw_axis(body, l, step);
  double legend_end = draw_legend(body, l, legend_y);

  double width = std::max(l.x0 + l.timeline_width + 60, legend_end + 12);
  int height = legend_y + 16;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg +=
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(width) +
      "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + px(width) + " " +
      num(height) +
      "\" font-family=\"sans-serif\" font-size=\"12\" shape-rendering=\"crispEdges\" data-from=\"" +
      num(l.from) + "\" data-to=\"" + num(l.to) + "\" data-x0=\"" + px(l.x0) +
      "\" data-pixels-per-tick=\"" + exact(l.scale) + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += body;
  svg += "</svg>\n";
  return svg;
}

}  // namespace tickplan
