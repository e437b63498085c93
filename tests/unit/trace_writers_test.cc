// The writers of tickplan-trace on runs built by hand: text cleaning, axis
// steps, boxes and marks at a scale, CSV, JSON and SVG.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "cli/text.h"
#include "driver/simulate.h"
#include "trace/axis.h"
#include "trace/csv.h"
#include "trace/json.h"
#include "trace/runs.h"
#include "trace/sink.h"
#include "trace/svg.h"

namespace tickplan {
namespace {

// Most tests hand a writer or one of its helpers a small input and compare what comes back with
// text or numbers fixed in advance; others take std::to_chars or nlohmann-json as the reference.
// The CSV, JSON and smaller SVG tests start from a fresh hand_run, so a test may change its set or
// result without touching the others. The SVG tests read the drawing back through tags_of and
// attribute, which rely on how the tags are written. Only the last test gets its run from
// simulate. This constant is U+FFFD in UTF-8, the mark that cleaning leaves for a byte it refuses.
const std::string FFFD = "\xEF\xBF\xBD";

// Each name in the three forms: XML (the pictures), data (CSV, JSON: the
// name as it is, valid UTF-8) and text for a terminal. An ill-formed
// sequence is replaced as a whole maximal subpart, as Python's
// errors="replace" does, so that names decoded there join with ours.
TEST(TraceTextTest, WritesEveryNameInTheFormOfItsOutput) {
  struct {
    std::string bytes, xml, data, shown;
  } cases[] = {
      {"Sensor poll", "Sensor poll", "Sensor poll", "Sensor poll"},
      {"tab\there", "tab\there", "tab\there", "tab\\x09here"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"bell\x07", "bell" + FFFD, "bell\x07", "bell\\x07"},
      {"unit separator\x1F, then space\x20",
       "unit separator" + FFFD + ", then space ",
       "unit separator\x1F, then space ", "unit separator\\x1f, then space "},
      {"\x1B[31mred", FFFD + "[31mred", "\x1B[31mred", "\\x1b[31mred"},
      {"delete\x7F", "delete" + FFFD, "delete\x7F", "delete\\x7f"},
      {"csi \xC2\x9B", "csi " + FFFD, "csi \xC2\x9B", "csi \\xc2\\x9b"},
      {"latin1 caf\xE9", "latin1 caf" + FFFD, "latin1 caf" + FFFD,
       "latin1 caf\\xe9"},
      {"overlong \xC0\xAF", "overlong " + FFFD + FFFD,
       "overlong " + FFFD + FFFD, "overlong \\xc0\\xaf"},
      {"surrogate \xED\xA0\x80", "surrogate " + FFFD + FFFD + FFFD,
       "surrogate " + FFFD + FFFD + FFFD, "surrogate \\xed\\xa0\\x80"},
      {"cut \xE2\x82", "cut " + FFFD, "cut " + FFFD, "cut \\xe2\\x82"},
      {"cut \xF0\x9F\x98 then", "cut " + FFFD + " then",
       "cut " + FFFD + " then", "cut \\xf0\\x9f\\x98 then"},
      {"beyond \xF4\x90\x80\x80", "beyond " + FFFD + FFFD + FFFD + FFFD,
       "beyond " + FFFD + FFFD + FFFD + FFFD, "beyond \\xf4\\x90\\x80\\x80"},
      {"nonchar \xEF\xBF\xBE", "nonchar " + FFFD, "nonchar \xEF\xBF\xBE",
       "nonchar \xEF\xBF\xBE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clean_utf8(c.bytes), c.xml) << c.bytes;
    EXPECT_EQ(valid_utf8(c.bytes), c.data) << c.bytes;
    EXPECT_EQ(shown_text(c.bytes), c.shown) << c.bytes;
  }
  EXPECT_EQ(xml_escape("<Tom & \"Jerry\"'s>\x01"),
            "&lt;Tom &amp; &quot;Jerry&quot;&apos;s&gt;" + FFFD);
  EXPECT_EQ(json_quoted("\x1B[0m \"\\\n\x7F caf\xE9"),
            "\"\\u001b[0m \\\"\\\\\\n\x7F caf" + FFFD + "\"");
}

TEST(TraceTextTest, WritesDecimalsAsToCharsDoes) {
  // The values sit on both sides of a change in digit count, where a digit-counting writer slips,
  // and at both ends of int. The least int is written as a subtraction because 2147483648 does not
  // fit an int, and its negation would give the list a second element type.
  for (int value : {0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 32767, 99999,
                    100000, 2147483647, -1, -32768, -2147483647 - 1}) {
    // INT_ROOM has to hold the longest int, the 11 characters of -2147483648. Neither writer is
    // relied on for a closing null: each returns the end of its text, and the strings are built
    // from the two pointers.
    char mine[text_sink::INT_ROOM], theirs[text_sink::INT_ROOM];
    std::string a(mine, write_decimal(mine, value));
    std::string b(theirs,
                  std::to_chars(theirs, theirs + sizeof theirs, value).ptr);
    EXPECT_EQ(a, b);
  }
}

TEST(TraceTextTest, QuotesCsvFieldsThatNeedIt) {
  struct {
    std::string text, field;
  } cases[] = {
      {"Logger", "Logger"},
      {"", ""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a,b", "\"a,b\""},
      {"two\nlines", "\"two\nlines\""},
      {" leading blank", "\" leading blank\""},
      {"trailing tab\t", "\"trailing tab\t\""},
      // What a spreadsheet would run as a formula, behind a quote.
      {"=1+2", "\"'=1+2\""},
      {"+SUM(A1)", "\"'+SUM(A1)\""},
      {"-2 V", "\"'-2 V\""},
      {"@cmd", "\"'@cmd\""},
      {"\tleading tab", "\"'\tleading tab\""},
      {"\rreturn", "\"'\rreturn\""},
      {"'=own quote", "\"''=own quote\""},
      {"'plain", "'plain"},
      {"a=b", "a=b"},
      {"=say \"hi\"", "\"'=say \"\"hi\"\"\""},
      {"caf\xE9", "caf" + FFFD},
  };
  for (const auto& c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

// The steps expected are 1, 2 or 5 times a power of ten. At 15.84 pixels a tick, a step of 2 gives
// 31.68 pixels: enough for a label of 31, too little for 32, which moves on to 5.
TEST(TraceAxisTest, PicksTheSmallestStepWhoseLabelsDoNotOverlap) {
  struct {
    double pixels_per_tick, label_pixels;
    int64_t step;
  } cases[] = {
      {40, 31, 1},
      {15.84, 31, 2},
      {15.84, 32, 5},
      {0.5, 31, 100},
      {1600.0 / 32767, 45, 1000},
      {3, 30, 10},
  };
  for (const auto& c : cases) {
    int64_t step = axis_step(c.pixels_per_tick, c.label_pixels);
    EXPECT_EQ(step, c.step) << c.pixels_per_tick << " " << c.label_pixels;
    // Equality is enough: at 3 pixels a tick a step of 10 gives exactly the 30 pixels asked for.
    // This checks only that labels fit; that the step is the smallest rests on the table.
    EXPECT_GE(static_cast<double>(step) * c.pixels_per_tick, c.label_pixels);
  }
}

TEST(TraceRunsTest, SplitsRunsAtEachNewInstance) {
  // Task A has period 4 and runs 4 ticks, so its instances touch with no other letter between
  // them, and a change of letter alone would not separate them.
  task_set set{"s", 9, {{"A", false, 4, 4}, {"B", false, 10, 1}}};
  // a holds 0-7 as two instances, idles at 8, b takes 9.
  std::vector<job_run> runs = job_runs(set, "aaaaaaaaZb");
  // An ASSERT, because the lines below index the vector and a short one would be read past its
  // end.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].instance, 1);
  // The end is the tick after the last one run: instance 1 holds ticks 0 to 3 and ends at 4, where
  // instance 2 starts.
  EXPECT_EQ(runs[0].end, 4);
  EXPECT_EQ(runs[1].instance, 2);
  EXPECT_EQ(runs[1].start, 4);
  EXPECT_EQ(runs[1].end, 8);
  EXPECT_EQ(runs[2].task, 'b');
  EXPECT_EQ(runs[2].start, 9);
}

TEST(TraceRunsTest, MergesOnlyWhatLessThanAPixelSeparates) {
  std::vector<job_run> runs = {
      {'a', 1, 0, 1}, {'a', 2, 2, 3}, {'a', 3, 10, 12}};
  // At 0.6 pixels a tick the one idle tick between the first two runs is 0.6 pixels wide, so they
  // merge; the seven ticks before the third are 4.2 pixels and keep it apart.
  std::vector<lane_box> narrow = lane_boxes(runs, 0.6);
  ASSERT_EQ(narrow.size(), 2u);
  EXPECT_EQ(narrow[0].start, 0);
  EXPECT_EQ(narrow[0].end, 3);
  EXPECT_EQ(narrow[0].runs, 2);
  // Ticks really run, not the width of the box: it spans 0 to 3 but tick 1 was not a's.
  EXPECT_EQ(narrow[0].executed, 2);
  EXPECT_EQ(narrow[0].last_instance, 2);
  EXPECT_EQ(narrow[1].runs, 1);
  // The gap is now exactly one pixel, which is not less than one, so nothing merges.
  EXPECT_EQ(lane_boxes(runs, 1.0).size(), 3u);
  // Jobs back to back stay apart while each is wide enough to see.
  std::vector<job_run> adjacent = {
      {'a', 1, 0, 3}, {'a', 2, 3, 6}, {'a', 3, 6, 7}, {'a', 4, 7, 8}};
  EXPECT_EQ(lane_boxes(adjacent, 1.0).size(), 4u);
  // At half a pixel a tick the two last runs are only 0.5 pixels wide each, too narrow to stand
  // alone, while the first two are 1.5 pixels.
  EXPECT_EQ(lane_boxes(adjacent, 0.5).size(), 2u);

  // A group reaches no further than 3 pixels from its first mark, so a
  // mark at every tick still gives a mark every 3 pixels.
  std::vector<lane_mark> marks = lane_marks({{10, 1, 10, 1},
                                             {11, 2, 11, 2},
                                             {12, 3, 12, 3},
                                             {13, 4, 13, 4},
                                             {30, 5, 30, 5}},
                                            1, 3);
  // Distance counts from the group's first mark at 10: 12 is 2 pixels away and joins, 13 is 3 away
  // and opens a new group. Counted from the latest mark, 10 to 13 would chain into one.
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].count, 3);
  EXPECT_EQ(marks[0].last_tick, 12);
  EXPECT_EQ(marks[0].last_instance, 3);
  EXPECT_EQ(marks[1].tick, 13);
  EXPECT_EQ(marks[1].count, 1);
  EXPECT_EQ(marks[2].tick, 30);
}

// A small run built by hand: a (period 4, 2 ticks) and b (period 8, 5
// ticks) over ticks 0 to 8; b misses at 8, where a runs on.
struct hand_run {
  // The names carry markup characters, quotes, a comma and a leading blank, so that each format
  // has something to escape or quote.
  task_set set{"<Tom & Jerry>",
               8,
               {{"Sensor \"poll\"", true, 4, 2}, {" Logger,", false, 8, 5}}};
  run_result result;
  hand_run() {
    result.policy = 'l';
    // Nine letters for ticks 0 to 8, since the last tick counts too. The jobs and events below
    // must agree with this line, as the writers draw on all of them.
    result.timeline = "aabbaabba";
    result.ctx_switches = 5;
    // A tick of -1 means that it does not apply; CSV leaves such a field empty and JSON writes
    // null. Job b 1 is lost at 6 because it has run 2 of its 5 ticks by then, and only ticks 6 and
    // 7 remain before its deadline.
    result.jobs = {
        {'a', 1, 0, 4, 0, 2, 2, 0, job_outcome::met, -1},
        {'b', 1, 0, 8, 2, -1, 4, 2, job_outcome::missed, 6},
        {'a', 2, 4, 8, 4, 6, 2, 0, job_outcome::met, -1},
        {'a', 3, 8, 12, 8, -1, 1, 0, job_outcome::pending, -1},
        {'b', 2, 8, 16, -1, -1, 0, 0, job_outcome::pending, -1},
    };
    // The release and the completion are here to be left out: the JSON test expects only the lost
    // and failure events.
    result.events = {{0, event_kind::release, 'a', 1, 4},
                     {6, event_kind::lost, 'b', 1, 8},
                     {8, event_kind::failure, 'b', 1, 8},
                     {8, event_kind::completion, 'a', 2, 8}};
    result.failures = 1;
    result.lost = 1;
  }
};

TEST(TraceCsvTest, OneRowPerJobWithEmptyFieldsAndQuotedNames) {
  hand_run run;
  // The response is the finish less the release, so a's second job gives 6 - 4 = 2, and it is
  // empty whenever the finish is. A job that was not lost ends its row with a comma.
  EXPECT_EQ(
      jobs_csv(run.set, run.result),
      "task,name,instance,release,deadline,start,finish,response,executed,preemptions,outcome,lost_at\n"
      "a,\"Sensor \"\"poll\"\"\",1,0,4,0,2,2,2,0,met,\n"
      "b,\" Logger,\",1,0,8,2,,,4,2,missed,6\n"
      "a,\"Sensor \"\"poll\"\"\",2,4,8,4,6,2,2,0,met,\n"
      "a,\"Sensor \"\"poll\"\"\",3,8,12,8,,,1,0,pending,\n"
      "b,\" Logger,\",2,8,16,,,,0,0,pending,\n");
}

TEST(TraceJsonTest, KeysInOrderNullsForAbsentFieldsOnlyFailureAndLostEvents) {
  hand_run run;
  run.set.tasks[1].name = "Log\xE9";  // not UTF-8: written as U+FFFD
  // The ordered type keeps keys as they were read; plain nlohmann::json sorts them, which would
  // make the order check below meaningless. Parsing also throws on invalid UTF-8, so the stray
  // byte must already be replaced.
  nlohmann::ordered_json json =
      nlohmann::ordered_json::parse(run_json(run.set, run.result));
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"set", "policy", "max_time",
                                            "context_switches", "tasks",
                                            "timeline", "jobs", "events"}));
  EXPECT_EQ(json["set"], "<Tom & Jerry>");
  EXPECT_EQ(json["policy"], "l");
  EXPECT_EQ(json["tasks"][1].dump(),
            R"({"letter":"b","name":"Log)" + FFFD +
                R"(","critical":false,"period":8,"exec_time":5})");
  EXPECT_EQ(
      json["jobs"][1].dump(),
      R"({"task":"b","name":"Log)" + FFFD +
          R"(","instance":1,"release":0,"deadline":8,"start":2,"finish":null,"response":null,"executed":4,"preemptions":2,"outcome":"missed","lost_at":6})");
  EXPECT_EQ(json["jobs"][4]["start"], nullptr);
  // A lost event carries its deadline and a failure does not, as its tick is the deadline itself.
  EXPECT_EQ(
      json["events"].dump(),
      R"([{"tick":6,"kind":"lost","task":"b","instance":1,"deadline":8},{"tick":8,"kind":"failure","task":"b","instance":1}])");
  // Policy 'm' adds a key to each task saying whether it was rejected, read from the letters in
  // rejected; under 'l' the exact text above shows no such key.
  run.result.policy = 'm';
  run.result.rejected = "a";
  json = nlohmann::ordered_json::parse(run_json(run.set, run.result));
  EXPECT_EQ(json["tasks"][0]["rejected_from_critical_set"], true);
  EXPECT_EQ(json["tasks"][1]["rejected_from_critical_set"], false);
}

// The streamed JSON writer lays its text out byte for byte as
// nlohmann-json's dump(2) does, names with quotes, backslashes and
// replaced bytes included.
TEST(TraceJsonTest, LaidOutAsNlohmannJsonDumpsIt) {
  hand_run run;
  run.set.name = "back\\slash \"quoted\" tab\t caf\xC3\xA9 \x1F";
  run.set.tasks[0].name = "";
  // Both policies are laid out, because 'm' writes one more key per task and so moves the last
  // comma.
  for (char policy : {'l', 'm'}) {
    run.result.policy = policy;
    std::string text = run_json(run.set, run.result);
    // dump(2) ends without a line break while the writer adds one, hence the "\n".
    EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(2) + "\n", text);
  }
  // Empty arrays are a case of their own: nlohmann-json puts them as [] on one line, with no
  // indented body.
  run.result.jobs.clear();
  run.result.events.clear();
  std::string text = run_json(run.set, run.result);
  EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(2) + "\n", text);
}

// Every element of the class, as its opening tag.
std::vector<std::string> tags_of(const std::string& svg,
                                 const std::string& cls) {
  std::vector<std::string> tags;
  // The class must be the first attribute and match whole, so "run" does not find "run merged".
  // Stopping at the first > works only while that character is escaped inside attribute values.
  std::regex pattern("<[a-z]+ class=\"" + cls + "\"[^>]*>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    tags.push_back(it->str());
  }
  return tags;
}

std::string attribute(const std::string& tag, const std::string& name) {
  std::smatch m;
  // The space before the name keeps "width" from matching the end of a longer name such as
  // "stroke-width". A missing attribute gives "(none)", which fails a comparison and makes
  // std::stod throw.
  if (!std::regex_search(tag, m, std::regex(" " + name + "=\"([^\"]*)\"")))
    return "(none)";
  return m[1];
}

TEST(TraceSvgTest, ABoxPerRunAndAMarkPerMissAndLoss) {
  hand_run run;
  std::string svg = run_svg(run.set, run.result, {0, 8, 900});
  // The same run and view must give the same bytes.
  EXPECT_EQ(svg, run_svg(run.set, run.result, {0, 8, 900}));
  // Searching backwards from position 0 can match only at the start, so this tests how the
  // document begins.
  EXPECT_EQ(
      svg.rfind(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"",
          0),
      0u);
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(svg.find("href"), std::string::npos);
  EXPECT_EQ(svg.find("<Tom"), std::string::npos);
  EXPECT_NE(
      svg.find(
          "&lt;Tom &amp; Jerry&gt;: Least-Laxity-First (LLF), 5 context switches"),
      std::string::npos);
  EXPECT_NE(svg.find("Sensor &quot;poll&quot;"), std::string::npos);

  std::vector<std::string> boxes = tags_of(svg, "run");
  std::vector<std::string> spans;
  for (const std::string& box : boxes) {
    spans.push_back(attribute(box, "data-task") + attribute(box, "data-start") +
                    "-" + attribute(box, "data-end"));
  }
  // Boxes come lane by lane, all of a before b, not in order of time; the indexes below depend on
  // it.
  EXPECT_EQ(spans,
            (std::vector<std::string>{"a0-2", "a4-6", "a8-9", "b2-4", "b6-8"}));
  // 40 pixels a tick at most: box a 4-6 lies 160 pixels right of the axis
  // start and is 80 wide.
  double x0 = std::stod(attribute(tags_of(svg, "run")[0], "x"));
  // The first box starts at tick 0, so its x is the axis start: 4 ticks at 40 pixels make 160.
  EXPECT_EQ(std::stod(attribute(boxes[1], "x")) - x0, 160);
  EXPECT_EQ(attribute(boxes[1], "width"), "80");
  // Titles name the last tick run, whereas data-end is the tick after it: the box 4-6 reads "ticks
  // 4 to 5", and a run of one tick names it alone.
  EXPECT_NE(
      svg.find(
          "<title>a (Sensor &quot;poll&quot;), instance 2: ticks 4 to 5</title>"),
      std::string::npos);
  EXPECT_NE(
      svg.find(
          "<title>a (Sensor &quot;poll&quot;), instance 3: tick 8</title>"),
      std::string::npos);

  std::vector<std::string> misses = tags_of(svg, "miss"),
                           lost = tags_of(svg, "lost");
  ASSERT_EQ(misses.size(), 1u);
  EXPECT_EQ(attribute(misses[0], "data-task") +
                attribute(misses[0], "data-instance") + "@" +
                attribute(misses[0], "data-tick"),
            "b1@8");
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(attribute(lost[0], "data-task") +
                attribute(lost[0], "data-instance") + "@" +
                attribute(lost[0], "data-tick"),
            "b1@6");
  EXPECT_NE(svg.find(">HIGH</text>"), std::string::npos);
}

TEST(TraceSvgTest, AWindowDrawsItsTicksOnlyAndKeepsTheRunsTicks) {
  hand_run run;
  std::string svg = run_svg(run.set, run.result, {5, 7, 900});
  std::vector<std::string> spans;
  for (const std::string& box : tags_of(svg, "run")) {
    spans.push_back(attribute(box, "data-task") + attribute(box, "data-start") +
                    "-" + attribute(box, "data-end") + " w" +
                    attribute(box, "width"));
  }
  // a's run 4-6 is cut at 5 but still says where it began.
  EXPECT_EQ(spans, (std::vector<std::string>{"a4-6 w40", "b6-8 w80"}));
  // The miss at 8 falls outside the window, the loss at 6 inside.
  EXPECT_EQ(tags_of(svg, "miss").size(), 0u);
  EXPECT_EQ(tags_of(svg, "lost").size(), 1u);
  EXPECT_NE(svg.find("ticks 5 to 7 of 0 to 8"), std::string::npos);

  // A window of one tick draws that tick alone, at the widest scale.
  svg = run_svg(run.set, run.result, {6, 6, 900});
  spans.clear();
  for (const std::string& box : tags_of(svg, "run")) {
    spans.push_back(attribute(box, "data-task") + attribute(box, "data-start") +
                    "-" + attribute(box, "data-end") + " w" +
                    attribute(box, "width"));
  }
  EXPECT_EQ(spans, (std::vector<std::string>{"b6-8 w40"}));
  EXPECT_EQ(tags_of(svg, "lost").size(), 1u);
  EXPECT_NE(svg.find("ticks 6 to 6 of 0 to 8"), std::string::npos);
}

// The longest run there is, at the default width: boxes below a pixel are
// merged, every box is at least a pixel wide, the ticks they claim add up
// to what each task ran, and the document stays small.
TEST(TraceSvgTest, ALongRunStaysLightAndTruthful) {
  task_set set{"long",
               32766,
               {{"A", true, 7, 2},
                {"B", false, 31, 5},
                {"C", false, 151, 40},
                {"D", false, 1057, 100}}};
  run_result result = simulate(set, 'e');
  std::string svg = run_svg(set, result, {0, 32766, 1600});
  EXPECT_LT(svg.size(), 400'000u);
  std::map<std::string, long> claimed;
  std::size_t count = 0;
  // tags_of matches the class exactly, so plain and merged boxes are gathered in two passes.
  for (const char* cls : {"run", "run merged"}) {
    for (const std::string& box : tags_of(svg, cls)) {
      ++count;
      // 32767 ticks share at most 1600 pixels, under 0.05 pixels each, so a short run needs
      // widening to reach one pixel.
      EXPECT_GE(std::stod(attribute(box, "width")), 1.0);
      long span = std::stol(attribute(box, "data-end")) -
                  std::stol(attribute(box, "data-start"));
      // A plain box is one unbroken run, so its span is what it ran; a merged box also covers
      // gaps, and only data-executed leaves them out.
      claimed[attribute(box, "data-task")] +=
          std::string(cls) == "run"
              ? span
              : std::stol(attribute(box, "data-executed"));
    }
  }
  // Four lanes with at most about one box per pixel of width bound the count, however many jobs
  // ran.
  EXPECT_LT(count, 4u * 1600u);
  for (char letter : std::string("abcd")) {
    // Equal counts show that merging neither drops a tick nor counts one twice.
    EXPECT_EQ(
        claimed[std::string(1, letter)],
        std::count(result.timeline.begin(), result.timeline.end(), letter));
  }
}

// A lane that misses every tick, drawn at a third of a pixel per tick:
// its merged missed-deadline marks each span from their first deadline
// to their last and overlap the next, so that no column of the lane is
// left white between them.
TEST(TraceSvgTest, MergedMissMarksTileTheirLane) {
  task_set set{"every tick", 6000, {{"A", true, 1, 1}, {"B", false, 1, 1}}};
  run_result result = simulate(set, 'e');
  std::string svg = run_svg(set, result, {0, 6000, 2000});
  std::map<std::string, std::vector<std::pair<double, double>>> lanes;
  for (std::size_t at = svg.find("<g class=\"miss merged\"");
       at != std::string::npos;
       at = svg.find("<g class=\"miss merged\"", at + 1)) {
    std::string mark = svg.substr(at, svg.find("</g>", at) - at);
    std::string rect = mark.substr(mark.find("<rect"));
    double x = std::stod(attribute(rect, "x"));
    lanes[attribute(mark, "data-task")].push_back(
        {x, x + std::stod(attribute(rect, "width"))});
  }
  ASSERT_FALSE(lanes.empty());
  for (const auto& [letter, marks] : lanes) {
    SCOPED_TRACE(letter);
    ASSERT_GT(marks.size(), 100u);
    for (std::size_t k = 1; k < marks.size(); ++k)
      EXPECT_LT(marks[k].first, marks[k - 1].second) << k;
  }
}

}  // namespace
}  // namespace tickplan
