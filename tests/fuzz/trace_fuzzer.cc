// tickplan-trace in this process on arbitrary files. The first byte
// chooses the policy (bits 0-1) and the output (bits 2-3: SVG, CSV, JSON,
// or SVG of a window whose --from, --to and --width come from the last two
// bytes), and with bit 6 makes standard output fail after 64 times the
// byte before those; the rest is the task-set file. The program must
// refuse exactly the files the reader refuses, with the reader's message
// and nothing on standard output, and write what the simulation of the
// same set holds: one CSV line per job, JSON that parses with the run's
// timeline, switches, jobs and failure and lost events, and an SVG
// document whose every & starts an entity.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "cli/command_line.h"
#include "driver/simulate.h"
#include "fuzz_input.h"
#include "taskset/fail.h"
#include "taskset/loader.h"
#include "trace/columns.h"
#include "trace/trace.h"

namespace {

using namespace tickplan;
using tickplan::testing::capture;
using tickplan::testing::expect;
using tickplan::testing::open_capture;

constexpr uint8_t FORMAT_BITS = 0x0C;
constexpr int FORMAT_SHIFT = 2;
constexpr uint8_t LIMIT_BIT = 0x40;
enum { SVG, CSV, JSON, SVG_WINDOW };

using program_result = tickplan::testing::captured_program;

program_result run_trace_captured(std::vector<std::string> args,
                                  std::size_t room) {
  return tickplan::testing::run_capturing("tickplan-trace", std::move(args),
                                          room, run_trace);
}

// Whether every & of the document starts a character or entity reference.
bool ampersands_escaped(const std::string& xml) {
  static const char* const entities[] = {"&amp;",  "&lt;",   "&gt;",
                                         "&quot;", "&apos;", "&#"};
  for (std::size_t at = xml.find('&'); at != std::string::npos;
       at = xml.find('&', at + 1)) {
    bool known = std::any_of(
        std::begin(entities), std::end(entities), [&](const char* e) {
          return xml.compare(at, std::char_traits<char>::length(e), e) == 0;
        });
    if (!known) return false;
  }
  return true;
}

void check_document(int format, const std::string& out, const task_set& set,
                    const run_result& sim) {
  if (format == CSV) {
    std::string header = csv_header();
    expect(out.compare(0, header.size() + 1, header + "\n") == 0,
           "the CSV header");
    expect(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) ==
               sim.jobs.size() + 1,
           "one CSV line per job");
  } else if (format == JSON) {
    nlohmann::json doc = nlohmann::json::parse(out, nullptr, false);
    expect(!doc.is_discarded(), "the JSON parses");
    expect(nlohmann::ordered_json::parse(out).dump(2) + "\n" == out,
           "the JSON laid out as nlohmann-json lays it out");
    expect(doc.value("max_time", -1) == set.max_time &&
               doc["tasks"].size() == set.tasks.size(),
           "the JSON's set");
    expect(doc.value("context_switches", -1) == sim.ctx_switches,
           "the JSON's context switches");
    expect(doc["jobs"].size() == sim.jobs.size(), "the JSON's jobs");
    expect(doc["events"].size() ==
               static_cast<std::size_t>(sim.failures + sim.lost),
           "the JSON's failure and lost events");
    expect(doc["timeline"].is_string() &&
               doc["timeline"].get<std::string>() == sim.timeline,
           "the JSON's timeline");
  } else {
    expect(out.rfind("<?xml", 0) == 0 || out.rfind("<svg", 0) == 0,
           "an SVG document");
    const std::string end = "</svg>\n";
    expect(out.size() >= end.size() &&
               out.compare(out.size() - end.size(), end.size(), end) == 0,
           "the SVG ends with its root");
    expect(ampersands_escaped(out), "every & of the SVG starts an entity");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static tickplan::testing::memory_file file;
  if (size == 0) return 0;
  uint8_t options = data[0];
  std::size_t file_size = size - 1;
  const uint8_t* tail = data + 1;
  std::size_t room = std::numeric_limits<std::size_t>::max();
  if ((options & LIMIT_BIT) && file_size > 0)
    room = std::size_t{tail[--file_size]} * 64;
  int format = (options & FORMAT_BITS) >> FORMAT_SHIFT;
  int from = 0, to = 0, width = 0;
  if (format == SVG_WINDOW) {
    if (file_size < 2) return 0;
    uint8_t a = tail[--file_size], b = tail[--file_size];
    from = a * 64;
    to = std::min(from + b * 16, 32766);
    width = 100 + b * 390;
  }
  file.assign(tail, file_size);

  capture read_err;
  std::FILE* err_stream = open_capture(read_err);
  task_set set;
  bool read = true;
  try {
    set = read_task_set(file.path().c_str(), err_stream);
  } catch (const run_exit&) {
    read = false;
  }
  std::fclose(err_stream);
  // Each job becomes an SVG box, a CSV line or a JSON object, which costs
  // far more than its simulation.
  if (read && !tickplan::testing::within_fuzz_budget(set, 600)) return 0;

  char policy = "relm"[options & 3];
  std::vector<std::string> args = {std::string("-") + policy, file.path()};
  if (format == CSV) args.insert(args.end(), {"--format", "csv"});
  if (format == JSON) args.insert(args.end(), {"--format", "json"});
  if (format == SVG_WINDOW) {
    args.insert(args.end(),
                {"--from", std::to_string(from), "--to", std::to_string(to),
                 "--width", std::to_string(width)});
  }
  program_result full =
      run_trace_captured(args, std::numeric_limits<std::size_t>::max());

  if (!read) {
    expect(full.status == -1 && full.err == read_err.text && full.out.empty(),
           "a refused file: the reader's message, nothing on standard output");
    return 0;
  }
  if (format == SVG_WINDOW && from > set.max_time) {
    expect(full.status == 2 && full.out.empty() &&
               full.err.rfind("tickplan-trace: --from", 0) == 0,
           "a window after the last tick is refused");
    return 0;
  }
  expect(full.status == 0 && full.err.empty() && !full.out.empty(),
         "an accepted file is traced");

  if (room != std::numeric_limits<std::size_t>::max()) {
    program_result cut = run_trace_captured(args, room);
    expect(cut.out == full.out.substr(0, std::min(room, full.out.size())),
           "what was written before a write error stays written");
    if (full.out.size() <= room) {
      expect(cut.status == 0 && cut.err.empty(),
             "a limit that is not reached changes nothing");
    } else {
      expect(cut.status == FAILURE_STATUS &&
                 cut.err == "tickplan-trace: Write error on standard output\n",
             "a write error is reported");
    }
  }

  sim_options what;
  what.all_events = false;
  what.err = nullptr;
  check_document(format, full.out, set, simulate(set, policy, what));
  return 0;
}
