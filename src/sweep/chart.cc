#include "sweep/chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "cli/text.h"
#include "numtext/numtext.h"

namespace tickplan {

namespace {

// The analysis's tests here, the simulations' from the policy table, and
// a critical set's test grey, one shape for all, as there is one.
std::array<test_style, TEST_COUNT> make_styles() {
  // Slots follow the test numbering that TEST_NAMES and the tally use: four analysis tests, one
  // slot per policy from FIRST_SIMULATION, then the critical tests to the end. Another analysis
  // test would need its own line here, or its style would stay empty.
  std::array<test_style, TEST_COUNT> styles{};
  styles[0] = {"#000000", "circle"};    // ll: black
  styles[1] = {"#e69f00", "square"};    // hyperbolic: orange
  styles[2] = {"#56b4e9", "triangle"};  // rm-exact: sky blue
  styles[3] = {"#009e73", "diamond"};   // edf-exact: bluish green
  for (std::size_t k = 0; k < POLICY_COUNT; ++k) {
    styles[FIRST_SIMULATION + k] = {POLICIES[k].chart_colour,
                                    POLICIES[k].chart_marker};
  }
  for (std::size_t k = FIRST_CRITICAL; k < TEST_COUNT; ++k)
    styles[k] = {"#777777", "pentagon"};
  return styles;
}

}  // namespace

const std::array<test_style, TEST_COUNT> TEST_STYLES = make_styles();

namespace {

// The plot fills the rectangle from LEFT, TOP to RIGHT, BOTTOM, and the legend starts 24 units
// right of it. SVG's y grows downwards, so BOTTOM is the larger number.
constexpr double WIDTH = 900, HEIGHT = 520;
constexpr double LEFT = 72, RIGHT = 620, TOP = 48, BOTTOM = 450;
constexpr double LEGEND_X = 644, LEGEND_Y = 64, LEGEND_ROW = 28;

// A coordinate with two decimals, the same bytes everywhere.
std::string num(double value) {
  // Values that would round to zero lose their sign first, so that a tiny negative cannot show as
  // -0.00.
  if (std::fabs(value) < 0.005) value = 0.0;
  return fixed_text(value, 2);
}

// The horizontal axis: a round tick spacing giving at most ten intervals,
// and the range of whole spacings around the points.
struct axis {
  // Both ends are whole multiples of step, and high is above low, which x_of needs for its
  // division.
  double low, high, step;
};

// The axis ends at the last point's mean: a whole spacing further would
// stretch it past every set.
axis x_axis(const std::vector<double>& points) {
  double first = points.empty() ? 0.0 : points.front();
  double last = points.empty() ? 1.0 : points.back();
  const double steps[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.25, 0.5, 1, 2, 5};
  double step = 5;
  for (double s : steps) {
    if ((last - first) / s <= 10 + 1e-9) {
      step = s;
      break;
    }
  }
  double low = std::floor(first / step + 1e-9) * step;
  double high = last;
  if (high <= low) high = low + step;
  return {low, high, step};
}

double x_of(const axis& a, double value) {
  return LEFT + (value - a.low) / (a.high - a.low) * (RIGHT - LEFT);
}

// Ratio 0 lands on 450, 0.5 on 249 and 1 on 48.
double y_of(double ratio) {
  return BOTTOM - ratio * (BOTTOM - TOP);
}

// One marker of the style at (x, y).
std::string marker(const test_style& style, double x, double y) {
  std::string fill = std::string(" fill=\"") + style.colour + "\"";
  std::string outline = " stroke=\"#000000\" stroke-width=\"0.6\"";
  std::string shape = style.marker;
  // Takes offsets from the marker's centre, with negative dy pointing up; this is what sets the
  // triangle apart from the nabla.
  auto point = [&](double dx, double dy) {
    return num(x + dx) + "," + num(y + dy);
  };
  if (shape == "circle") {
    return "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"4\"" +
           fill + outline + "/>";
  }
  if (shape == "square") {
    return "<rect x=\"" + num(x - 3.5) + "\" y=\"" + num(y - 3.5) +
           "\" width=\"7\" height=\"7\"" + fill + outline + "/>";
  }
  if (shape == "triangle") {
    return "<polygon points=\"" + point(0, -5) + " " + point(4.5, 3.5) + " " +
           point(-4.5, 3.5) + "\"" + fill + outline + "/>";
  }
  if (shape == "nabla") {
    return "<polygon points=\"" + point(0, 5) + " " + point(4.5, -3.5) + " " +
           point(-4.5, -3.5) + "\"" + fill + outline + "/>";
  }
  if (shape == "diamond") {
    return "<polygon points=\"" + point(0, -5) + " " + point(5, 0) + " " +
           point(0, 5) + " " + point(-5, 0) + "\"" + fill + outline + "/>";
  }
  // Plus and cross are open strokes without an area to fill, so they carry the style's colour in
  // the stroke instead of the black outline. A marker name that matches no branch ends as the star
  // below.
  std::string stroke = std::string(" fill=\"none\" stroke=\"") + style.colour +
                       "\" stroke-width=\"2\"";
  if (shape == "plus") {
    return "<path d=\"M" + point(-5, 0) + "H" + num(x + 5) + "M" +
           point(0, -5) + "V" + num(y + 5) + "\"" + stroke + "/>";
  }
  if (shape == "cross") {
    return "<path d=\"M" + point(-4, -4) + "L" + point(4, 4) + "M" +
           point(-4, 4) + "L" + point(4, -4) + "\"" + stroke + "/>";
  }
  if (shape == "pentagon") {
    return "<polygon points=\"" + point(0, -5) + " " + point(4.76, -1.55) +
           " " + point(2.94, 4.05) + " " + point(-2.94, 4.05) + " " +
           point(-4.76, -1.55) + "\"" + fill + outline + "/>";
  }
  // A five-pointed star, outer radius 5.5 and inner 2.3; the corners are
  // written out so that no library's sine decides a byte.
  static constexpr double corners[10][2] = {
      {0.0, -5.5},       {1.3519, -1.8607}, {5.2308, -1.6996},
      {2.1874, 0.7107},  {3.2328, 4.4496},  {0.0, 2.3},
      {-3.2328, 4.4496}, {-2.1874, 0.7107}, {-5.2308, -1.6996},
      {-1.3519, -1.8607}};
  std::string points;
  for (const auto& c : corners)
    points += (points.empty() ? "" : " ") + point(c[0], c[1]);
  return "<polygon points=\"" + points + "\"" + fill + outline + "/>";
}

// A curve's line: dashed when its verdicts are not all proofs.
std::string line_attributes(const test_style& style, bool dashed) {
  std::string a = std::string(" fill=\"none\" stroke=\"") + style.colour +
                  "\" stroke-width=\"2\"";
  if (dashed) a += " stroke-dasharray=\"7 4\"";
  return a;
}

// The lines of a title: its text up to each line end.
std::vector<std::string> title_lines(const std::string& title) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = title.find('\n', start);
    lines.push_back(title.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// The ticks of the axis: the whole spacings from its low end to its high
// end, which may lie between two; a tick within a hundredth of a spacing
// past the end (under a pixel) counts, so that an axis ending at a last
// mean of 1.199998 still shows 1.2.
int tick_count(const axis& a) {
  return static_cast<int>(std::floor((a.high - a.low) / a.step + 0.01));
}

std::string frame_and_axes(const axis& a, const std::string& title) {
  std::string s;
  s += "<rect x=\"0\" y=\"0\" width=\"" + num(WIDTH) + "\" height=\"" +
       num(HEIGHT) + "\" fill=\"#ffffff\"/>\n";
  // The first line large, the shape of the sets below it.
  std::vector<std::string> lines = title_lines(title);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    s += "<text x=\"" + num((LEFT + RIGHT) / 2) + "\" y=\"" +
         num(i == 0 ? 22 : 22 + 16.0 * static_cast<double>(i)) +
         "\" text-anchor=\"middle\" font-size=\"" + (i == 0 ? "16" : "12") +
         "\">" + xml_escape(lines[i]) + "</text>\n";
  }
  s += "<g stroke=\"#dddddd\" stroke-width=\"1\">\n";
  for (int k = 0; k <= 5; ++k) {
    s += "<line x1=\"" + num(LEFT) + "\" y1=\"" + num(y_of(k / 5.0)) +
         "\" x2=\"" + num(RIGHT) + "\" y2=\"" + num(y_of(k / 5.0)) + "\"/>\n";
  }
  int intervals = tick_count(a);
  for (int k = 0; k <= intervals; ++k) {
    double x = x_of(a, a.low + k * a.step);
    s += "<line x1=\"" + num(x) + "\" y1=\"" + num(TOP) + "\" x2=\"" + num(x) +
         "\" y2=\"" + num(BOTTOM) + "\"/>\n";
  }
  s += "</g>\n";
  s += "<rect x=\"" + num(LEFT) + "\" y=\"" + num(TOP) + "\" width=\"" +
       num(RIGHT - LEFT) + "\" height=\"" + num(BOTTOM - TOP) +
       "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
  s += "<g font-size=\"12\" text-anchor=\"middle\">\n";
  for (int k = 0; k <= intervals; ++k) {
    double value = std::round((a.low + k * a.step) * 1e9) / 1e9;
    s += "<text x=\"" + num(x_of(a, value)) + "\" y=\"" + num(BOTTOM + 18) +
         "\">" + shortest_text(value) + "</text>\n";
  }
  s += "</g>\n<g font-size=\"12\" text-anchor=\"end\">\n";
  for (int k = 0; k <= 5; ++k) {
    s += "<text x=\"" + num(LEFT - 8) + "\" y=\"" + num(y_of(k / 5.0) + 4) +
         "\">" + shortest_text(k / 5.0) + "</text>\n";
  }
  s += "</g>\n";
  s +=
      "<text x=\"" + num((LEFT + RIGHT) / 2) + "\" y=\"" + num(BOTTOM + 44) +
      "\" text-anchor=\"middle\" font-size=\"14\">Exact utilisation of the sets (mean at each point)</text>\n";
  s += "<text x=\"20\" y=\"" + num((TOP + BOTTOM) / 2) +
       "\" text-anchor=\"middle\" font-size=\"14\" transform=\"rotate(-90 20 " +
       num((TOP + BOTTOM) / 2) + ")\">Acceptance ratio</text>\n";
  return s;
}

// One curve of the chart: the tests whose ratios are the same at every
// point, drawn once in the style of the first.
struct curve {
  // In ascending test order and not empty; the first test gives the curve its counts and style.
  std::vector<std::size_t> tests;
  std::vector<bool> exact;  ///< per test of `tests`: a proof at every point
};

// Whether tests j and k accepted, and left undecided, the same number of
// sets at every point.
bool same_curve(const acceptance_tally& tally, std::size_t j, std::size_t k) {
  for (std::size_t p = 0; p < tally.points.size(); ++p) {
    if (tally.accepted[p][j] != tally.accepted[p][k] ||
        tally.undecided[p][j] != tally.undecided[p][k])
      return false;
  }
  return true;
}

// Puts each test in exactly one curve. If tests 0 and 2 agree at every point, the first curve
// holds both, and the outer loop skips 2 when it gets there. A tally without points makes one
// curve of all tests, as nothing tells them apart.
std::vector<curve> curves_of(const acceptance_tally& tally) {
  std::vector<curve> curves;
  std::vector<bool> drawn(TEST_COUNT, false);
  for (std::size_t k = 0; k < TEST_COUNT; ++k) {
    if (drawn[k]) continue;
    curve c;
    // Starting at k itself makes k the first member, and the tests before it are already drawn.
    for (std::size_t j = k; j < TEST_COUNT; ++j) {
      if (drawn[j] || !same_curve(tally, k, j)) continue;
      drawn[j] = true;
      bool exact = true;
      for (std::size_t p = 0; p < tally.points.size(); ++p)
        exact = exact && exact_at(tally, p, j);
      c.tests.push_back(j);
      c.exact.push_back(exact);
    }
    curves.push_back(c);
  }
  return curves;
}

// A curve is dashed when each of its tests left sets undecided.
bool dashed(const curve& c) {
  // One test with proofs at every point is enough to make the shared line solid.
  for (bool exact : c.exact) {
    if (exact) return false;
  }
  return true;
}

// The legend's lines for a curve: its tests' names joined by " = " and
// wrapped to fit, then a note when some left sets undecided, naming them
// when others of the curve decided every set.
std::vector<std::string> legend_lines(const curve& c) {
  constexpr std::size_t LINE_CHARS = 22;
  std::vector<std::string> lines(1);
  std::string short_of, all_short = "(undecided: band)";
  bool any_exact = false;
  for (std::size_t i = 0; i < c.tests.size(); ++i) {
    std::string token = std::string(TEST_NAMES[c.tests[i]]) +
                        (i + 1 < c.tests.size() ? " =" : "");
    if (!lines.back().empty() &&
        lines.back().size() + 1 + token.size() > LINE_CHARS)
      lines.push_back("");
    lines.back() += (lines.back().empty() ? "" : " ") + token;
    if (c.exact[i])
      any_exact = true;
    else
      short_of +=
          (short_of.empty() ? "" : ", ") + std::string(TEST_NAMES[c.tests[i]]);
  }
  if (!short_of.empty())
    lines.push_back(any_exact ? "(" + short_of + " undecided: band)"
                              : all_short);
  return lines;
}

std::string legend(const std::vector<curve>& curves) {
  std::string s = "<g font-size=\"13\">\n";
  double y = LEGEND_Y;
  for (const curve& c : curves) {
    // The sample must use the front test, as the plotted curve does, to show the same colour and
    // marker.
    const test_style& style = TEST_STYLES[c.tests.front()];
    s += "<line x1=\"" + num(LEGEND_X) + "\" y1=\"" + num(y) + "\" x2=\"" +
         num(LEGEND_X + 44) + "\" y2=\"" + num(y) + "\"" +
         line_attributes(style, dashed(c)) + "/>\n";
    s += marker(style, LEGEND_X + 22, y) + "\n";
    std::vector<std::string> lines = legend_lines(c);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      s += "<text x=\"" + num(LEGEND_X + 54) + "\" y=\"" +
           num(y + 4.5 + 15.0 * static_cast<double>(i)) + "\">" +
           xml_escape(lines[i]) + "</text>\n";
    }
    // The first line of text is covered by LEGEND_ROW and each further one adds 15, so an entry of
    // three lines moves the next one down by 58.
    y += LEGEND_ROW + 15.0 * static_cast<double>(lines.size() - 1);
  }
  return s + "</g>\n";
}

// The mean exact utilisation of each point's sets, or the point itself
// where it has none.
std::vector<double> mean_utilisations(const acceptance_tally& tally) {
  std::vector<double> means;
  for (std::size_t p = 0; p < tally.points.size(); ++p) {
    if (tally.total[p] == 0) {
      means.push_back(tally.points[p]);
      continue;
    }
    // The division is exact, and get_d converts once at the end, so no rounding builds up over the
    // sets.
    mpq_class mean = tally.sets[p].sum /
                     mpq_class(static_cast<unsigned long>(tally.total[p]));
    means.push_back(mean.get_d());
  }
  return means;
}

// The undecided share of a curve's sets as a band in its colour, from
// the ratio were every undecided set to fail (accepted / total) up to
// the ratio were none to (accepted + undecided over total); nothing when
// the curve's tests decided every set.
std::string undecided_band(const acceptance_tally& tally, const axis& a,
                           const std::vector<double>& xs, const curve& c) {
  std::size_t k = c.tests.front();
  std::string low, high;
  bool any = false;
  for (std::size_t p = 0; p < tally.points.size(); ++p) {
    if (tally.total[p] == 0) continue;
    auto total = static_cast<double>(tally.total[p]);
    double accepted = static_cast<double>(tally.accepted[p][k]);
    double undecided = static_cast<double>(tally.undecided[p][k]);
    any = any || undecided > 0;
    std::string x = num(x_of(a, xs[p]));
    low += (low.empty() ? "" : " ") + x + "," + num(y_of(accepted / total));
    high = x + "," + num(y_of((accepted + undecided) / total)) +
           (high.empty() ? "" : " ") + high;
  }
  if (!any) return "";
  std::string names;
  for (std::size_t t : c.tests)
    names += (names.empty() ? "" : " = ") + std::string(TEST_NAMES[t]);
  return "<polygon class=\"undecided\" points=\"" + low + " " + high +
         "\" fill=\"" + TEST_STYLES[k].colour +
         "\" fill-opacity=\"0.18\" stroke=\"none\"><title>" + names +
         ": undecided</title></polygon>\n";
}

}  // namespace

std::string acceptance_svg(const acceptance_tally& tally,
                           const std::string& title) {
  std::vector<double> xs = mean_utilisations(tally);
  std::vector<double> range = xs;
  std::sort(range.begin(), range.end());
  axis a = x_axis(range);
  std::vector<curve> curves = curves_of(tally);
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(WIDTH) +
       "\" height=\"" + num(HEIGHT) + "\" viewBox=\"0 0 " + num(WIDTH) + " " +
       num(HEIGHT) + "\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n";
  std::string whole_title;
  for (const std::string& line : title_lines(title))
    whole_title += (whole_title.empty() ? "" : ", ") + line;
  s += "<title>" + xml_escape(whole_title) + "</title>\n";
  s += frame_and_axes(a, title);
  for (const curve& c : curves) s += undecided_band(tally, a, xs, c);
  for (const curve& c : curves) {
    std::size_t k = c.tests.front();
    const test_style& style = TEST_STYLES[k];
    // The line runs through the points where the test decided sets, and
    // breaks where it decided none.
    std::vector<std::string> runs(1);
    std::string markers, bars;
    for (std::size_t p = 0; p < tally.points.size(); ++p) {
      uint64_t decided = decided_at(tally, p, k);
      if (decided == 0) {
        if (!runs.back().empty()) runs.emplace_back();
        continue;
      }
      double ratio = static_cast<double>(tally.accepted[p][k]) /
                     static_cast<double>(decided);
      double x = x_of(a, xs[p]), y = y_of(ratio);
      runs.back() += (runs.back().empty() ? "" : " ") + num(x) + "," + num(y);
      markers += marker(style, x, y) + "\n";
      // The Wilson interval as an error bar with short caps.
      std::array<double, 2> ci = wilson_interval(tally.accepted[p][k], decided);
      double low = y_of(ci[0]), high = y_of(ci[1]);
      bars += "M" + num(x) + "," + num(low) + "V" + num(high) + "M" +
              num(x - 3) + "," + num(low) + "H" + num(x + 3) + "M" +
              num(x - 3) + "," + num(high) + "H" + num(x + 3);
    }
    std::string names;
    for (std::size_t t : c.tests)
      names += (names.empty() ? "" : " = ") + std::string(TEST_NAMES[t]);
    s += "<g>\n<title>" + names + "</title>\n";
    s += "<path d=\"" + bars + "\" fill=\"none\" stroke=\"" + style.colour +
         "\" stroke-width=\"1\" stroke-opacity=\"0.6\"/>\n";
    for (const std::string& points : runs) {
      if (points.empty()) continue;
      s += "<polyline points=\"" + points + "\"" +
           line_attributes(style, dashed(c)) + "/>\n";
    }
    s += markers + "</g>\n";
  }
  s += legend(curves);
  return s + "</svg>\n";
}

}  // namespace tickplan
