#include "trace/svg.h"

#include <algorithm>

#include "cli/text.h"
#include "numtext/numtext.h"
#include "policies/policy_table.h"
#include "trace/axis.h"
#include "trace/palette.h"
#include "trace/runs.h"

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
// The instance numbers of missed deadlines: bold at font size 11, whose
// digits are at most 7.7 pixels wide in the common sans-serif fonts, with
// a halo of 1.5 pixels each side.
constexpr double LABEL_DIGIT_PIXELS = 8;
constexpr double LABEL_HALO_PIXELS = 2;
constexpr double MISS_HALF_WIDTH = 1.5;   // the red line is 3 pixels wide
constexpr double LOST_HALF_WIDTH = 5;     // the diamond is 10 pixels wide
constexpr int LEGEND_ROW = 20;            // from one legend row to the next
constexpr double MIN_LEGEND_WIDTH = 560;  // narrower pictures grow to this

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
  if (has_critical_set(result.policy) &&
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
// Returns the characters of the second line, whose width the picture
// must hold.
std::size_t draw_heading(std::string& svg, const task_set& set,
                         const run_result& result, const layout& l,
                         const std::string& caption) {
  svg += "<title>" + caption + "</title>\n";
  text_element(svg, l.label_x, 24, caption,
               " font-size=\"16\" font-weight=\"bold\"");
  std::string shown = "ticks " + num(l.from) + " to " + num(l.to);
  if (l.from != 0 || l.to != set.max_time)
    shown += " of 0 to " + num(set.max_time);
  shown += ", " + px(l.scale) + " pixels per tick";
  if (has_critical_set(result.policy))
    shown += ", critical set: " + letters_text(result.critical_set);
  text_element(svg, l.label_x, 44, shown, " fill=\"#444444\"");
  return shown.size();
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

// The horizontal extent of a drawn mark, in pixels.
struct span {
  double left;
  double right;
};

// Whether [left, right] meets any of `spans`, which are sorted by left
// edge and no wider than `widest`.
bool meets_any(const std::vector<span>& spans, double widest, double left,
               double right) {
  auto first =
      std::lower_bound(spans.begin(), spans.end(), left - widest,
                       [](const span& s, double x) { return s.left < x; });
  for (auto it = first; it != spans.end() && it->left <= right; ++it) {
    if (it->right >= left) return true;
  }
  return false;
}

// The missed deadlines (red lines with the instance number where it fits
// between the lane's other marks and labels) and the lost-deadline moments
// (black dashed lines with a diamond) of one lane.
void draw_failures(std::string& svg, const run_result& result, const layout& l,
                   int top, char letter, int period, const std::string& who) {
  std::vector<lane_mark> kinds[2];
  for (int k = 0; k < 2; ++k) {
    event_kind kind = k == 0 ? event_kind::lost : event_kind::failure;
    std::vector<lane_mark> marks;
    for (const run_event& e : result.events) {
      if (e.kind == kind && e.task == letter && e.tick >= l.from &&
          e.tick <= l.to) {
        marks.push_back({e.tick, e.instance, e.tick, e.instance, 1});
      }
    }
    kinds[k] = lane_marks(marks, l.scale, 3);
  }
  // Every mark that crosses the band where the instance numbers stand: the
  // red lines and the diamonds with their dashed lines.
  std::vector<span> obstacles;
  for (int k = 0; k < 2; ++k) {
    double half = k == 0 ? LOST_HALF_WIDTH : MISS_HALF_WIDTH;
    for (const lane_mark& m : kinds[k])
      obstacles.push_back({l.x(m.tick) - half, l.x(m.last_tick) + half});
  }
  std::sort(obstacles.begin(), obstacles.end(),
            [](const span& a, const span& b) { return a.left < b.left; });
  double widest = 0;
  for (const span& o : obstacles) widest = std::max(widest, o.right - o.left);

  double label_end = -1e9;
  for (int k = 0; k < 2; ++k) {
    bool miss = k == 1;
    for (const lane_mark& m : kinds[k]) {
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
      if (miss && m.count > 1) {
        // Merged, the mark spans from its first deadline to its last, so
        // that marks of a lane that misses every tick tile without a gap
        // whatever the pixel grid does to their edges.
        double left = l.x(m.tick) - MISS_HALF_WIDTH;
        double right = l.x(m.last_tick) + MISS_HALF_WIDTH;
        svg += "<rect x=\"" + px(left) + "\" y=\"" + num(top - 3) +
               "\" width=\"" + px(right - left) + "\" height=\"" +
               num(LANE_HEIGHT + 6) + "\" fill=\"" + MISS_COLOUR + "\"/>";
      } else if (miss) {
        svg += "<path d=\"M" + x + " " + num(top - 3) + "V" +
               num(top + LANE_HEIGHT + 3) + "\" stroke=\"" + MISS_COLOUR +
               "\" stroke-width=\"3\"/>";
        std::string label = num(m.instance);
        // The label's ink with its white halo; the number is left to the
        // mark's title where it would touch another mark or label.
        double left = l.x(m.tick) + 4;
        double right = left +
                       static_cast<double>(label.size()) * LABEL_DIGIT_PIXELS +
                       LABEL_HALO_PIXELS;
        if (m.count == 1 && left - LABEL_HALO_PIXELS > label_end &&
            !meets_any(obstacles, widest, left - LABEL_HALO_PIXELS, right)) {
          svg +=
              "<text x=\"" + px(left) + "\" y=\"" + num(top + 21) +
              "\" font-size=\"11\" font-weight=\"bold\" fill=\"" + MISS_COLOUR +
              "\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\">" +
              label + "</text>";
          label_end = right;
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

// Where the legend has reached as it is laid out in rows.
struct legend_pen {
  double x;
  int y;  // the current row's baseline
  double left;
  double max_right;  // the rows wrap before this edge
  double widest = 0;
};

// Moves the pen to the next row when an entry `width` wide would pass the
// right edge; returns the entry's left edge.
double legend_place(legend_pen& pen, double width) {
  if (pen.x > pen.left && pen.x + width > pen.max_right) {
    pen.x = pen.left;
    pen.y += LEGEND_ROW;
  }
  return pen.x;
}

// One legend entry: `symbol` (drawn at the entry's left edge by the
// caller's lambda) `symbol_width` wide, then its words.
template <typename Symbol>
void legend_entry(std::string& svg, legend_pen& pen, double symbol_width,
                  const char* words, Symbol symbol) {
  double word_width = static_cast<double>(std::string_view(words).size()) * 6.2;
  double x = legend_place(pen, symbol_width + word_width);
  symbol(x, pen.y);
  text_element(svg, x + symbol_width, pen.y, words);
  pen.x = x + symbol_width + word_width + 18;
  pen.widest = std::max(pen.widest, pen.x);
}

// The legend's symbols, each followed by its words, in rows that wrap
// before `max_right`; returns the pen after the last entry.
legend_pen draw_legend(std::string& svg, const layout& l, int y,
                       double max_right) {
  legend_pen pen{l.label_x, y, l.label_x, max_right};
  svg += "<g class=\"legend\" font-size=\"11\">\n";
  legend_entry(svg, pen, 18, "a task ran (one colour per task)",
               [&](double x, int base) {
                 svg += "<rect x=\"" + px(x) + "\" y=\"" + num(base - 10) +
                        "\" width=\"14\" height=\"12\" fill=\"" +
                        task_colour(0) + "\"/>";
               });
  legend_entry(svg, pen, 10, "release", [&](double x, int base) {
    svg += "<path d=\"M" + px(x) + " " + num(base + 1) +
           "h6l-3-6z\" fill=\"#333333\"/>";
  });
  legend_entry(svg, pen, 10, "deadline", [&](double x, int base) {
    svg += "<path d=\"M" + px(x) + " " + num(base - 9) +
           "h6l-3 6z\" fill=\"#333333\"/>";
  });
  legend_entry(svg, pen, 20, "releases and deadlines too close to draw apart",
               [&](double x, int base) {
                 svg += "<path d=\"M" + px(x) + " " + num(base - 10) + "h14M" +
                        px(x) + " " + num(base + 1) +
                        "h14\" stroke=\"#333333\" stroke-width=\"2\"/>";
               });
  legend_entry(svg, pen, 8, "missed deadline, with its instance",
               [&](double x, int base) {
                 svg += "<path d=\"M" + px(x + 2) + " " + num(base - 12) +
                        "v15\" stroke=\"" + MISS_COLOUR +
                        "\" stroke-width=\"3\"/>";
               });
  legend_entry(svg, pen, 13, "will lose its deadline", [&](double x, int base) {
    svg += "<path d=\"M" + px(x + 5) + " " + num(base - 12) +
           "v15\" stroke=\"" + LOST_COLOUR +
           "\" stroke-width=\"2\" stroke-dasharray=\"4 2\"/><path d=\"M" +
           px(x + 5) + " " + num(base - 10) + "l4 5-4 5-4-5z\" fill=\"" +
           LOST_COLOUR + "\"/>";
  });
  legend_entry(svg, pen, 0, "empty: idle", [](double, int) {});
  svg += "</g>\n";
  return pen;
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
  std::size_t shown_chars = draw_heading(body, set, result, l, caption);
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
  double content_right =
      std::max({l.x0 + l.timeline_width + 60,
                l.label_x + static_cast<double>(shown_chars) * CHAR_PIXELS + 12,
                l.label_x + static_cast<double>(caption.size()) * 10 + 12});
  legend_pen legend =
      draw_legend(body, l, legend_y, std::max(content_right, MIN_LEGEND_WIDTH));

  double width = std::max(content_right, legend.widest - 6);
  int height = legend.y + 16;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg +=
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(width) +
      "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + px(width) + " " +
      num(height) +
      "\" style=\"max-width:100%;height:auto\" font-family=\"sans-serif\" font-size=\"12\" shape-rendering=\"crispEdges\" data-from=\"" +
      num(l.from) + "\" data-to=\"" + num(l.to) + "\" data-x0=\"" + px(l.x0) +
      "\" data-pixels-per-tick=\"" + exact(l.scale) + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += body;
  svg += "</svg>\n";
  return svg;
}

}  // namespace tickplan
