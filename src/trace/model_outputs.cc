/*
 * Writes a model's run to a text_sink in three forms: CSV with a line per job, JSON on one line,
 * and a text report per task with a verdict. All three read the model and the engine's result
 * through the pointers in model_run, which must both be set. Jobs and events name their task by an
 * index from 0 into the model's tasks, which the CSV and JSON show counted from 1.
 */
#include "trace/model_outputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cli/text.h"
#include "model/feasibility.h"

namespace tickplan {

namespace {

std::string num(int64_t value) {
  return std::to_string(value);
}

// "-" for a tick that does not apply.
std::string tick_or_empty(int64_t tick) {
  // A negative tick gives an empty string, so its CSV field stays blank; tick 0 gives "0".
  return tick < 0 ? std::string() : num(tick);
}

// The names must keep the order in which write_model_csv joins its values, 15 in both. The help
// text of the command line shows them through model_csv_header.
constexpr const char* CSV_COLUMNS =
    "task,name,instance,arrival,release,deadline,relative_deadline,start,finish,response,lateness,executed,preemptions,outcome,lost_at";

// The words of the feasibility interval: "ticks 0 to 120 (the hyperperiod
// H)", or that it ends past 2^62.
std::string interval_words(const feasibility& f) {
  std::string rule = feasibility_words(f.rule);
  if (!f.end) return "past tick 2^62 (" + rule + ")";
  return "ticks 0 to " + num(*f.end) + " (" + rule + ")";
}

}  // namespace

std::string model_csv_header() {
  return CSV_COLUMNS;
}

void write_model_csv(const model_run& run, text_sink& sink) {
  std::vector<std::string> names;
  for (const model_task& t : run.m->tasks)
    names.push_back(csv_field(clean_utf8(t.name)));
  sink.put(CSV_COLUMNS);
  sink.put('\n');
  for (const engine_job& j : run.result->jobs) {
    const model_task& t = run.m->tasks[static_cast<std::size_t>(j.task)];
    // Response and lateness are asked for only when the job has a finish, and a skipped job has no
    // release to show. relative_deadline comes from the task, not the job.
    std::string line =
        num(j.task + 1) + "," + names[static_cast<std::size_t>(j.task)] + "," +
        num(j.instance) + "," + num(j.arrival) + "," +
        (j.end == job_end::skipped ? "" : num(j.release)) + "," +
        num(j.deadline) + "," + num(t.deadline) + "," + tick_or_empty(j.start) +
        "," + tick_or_empty(j.finish) + "," +
        (j.finish < 0 ? "" : num(j.response())) + "," +
        (j.finish < 0 ? "" : num(j.lateness())) + "," + num(j.executed) + "," +
        num(j.preemptions) + "," + word_of(j.end) + "," +
        tick_or_empty(j.dropped_at) + "\n";
    sink.put(line);
  }
}

void write_model_json(const model_run& run, text_sink& sink) {
  const engine_result& r = *run.result;
  feasibility f = feasibility_interval(*run.m);
  // The policy's name and the rule's words go between quotes as they are, so they must hold
  // nothing that JSON escapes; the model's name and file pass through json_quoted. An interval
  // without an end becomes null.
  sink.put("{\"model\":" + json_quoted(run.m->name) + ",\"file\":" +
           json_quoted(run.file) + ",\"policy\":\"" + name_of(run.policy) +
           "\",\"preemptive\":" + (run.preemptive ? "true" : "false") +
           ",\"horizon\":" + num(run.m->horizon) +
           ",\"feasibility\":{\"end\":" + (f.end ? num(*f.end) : "null") +
           ",\"rule\":\"" + feasibility_words(f.rule) +
           "\",\"sample\":" + (f.sample ? "true" : "false") +
           "},\"context_switches\":" + num(r.ctx_switches) + ",\"misses\":" +
           num(r.misses) + ",\"doomed\":" + num(r.doomed) + ",\"tasks\":[");
  for (std::size_t i = 0; i < run.m->tasks.size(); ++i) {
    const model_task& t = run.m->tasks[i];
    sink.put(
        std::string(i > 0 ? "," : "") + "{\"name\":" + json_quoted(t.name) +
        ",\"period\":" + num(t.period) + ",\"deadline\":" + num(t.deadline) +
        ",\"offset\":" + num(t.offset) + ",\"jitter\":" + num(t.jitter) +
        ",\"wcet\":" + num(t.wcet) + ",\"bcet\":" + num(t.bcet) + "}");
  }
  sink.put("],\"jobs\":[");
  bool first = true;
  for (const engine_job& j : r.jobs) {
    const model_task& t = run.m->tasks[static_cast<std::size_t>(j.task)];
    auto tick = [](int64_t v) { return v < 0 ? std::string("null") : num(v); };
    sink.put(std::string(first ? "" : ",") + "{\"task\":" + num(j.task + 1) +
             ",\"instance\":" + num(j.instance) +
             ",\"arrival\":" + num(j.arrival) + ",\"release\":" +
             (j.end == job_end::skipped ? "null" : num(j.release)) +
             ",\"deadline\":" + num(j.deadline) +
             ",\"relative_deadline\":" + num(t.deadline) +
             ",\"start\":" + tick(j.start) + ",\"finish\":" + tick(j.finish) +
             ",\"response\":" + (j.finish < 0 ? "null" : num(j.response())) +
             ",\"lateness\":" + (j.finish < 0 ? "null" : num(j.lateness())) +
             ",\"executed\":" + num(j.executed) +
             ",\"preemptions\":" + num(j.preemptions) + ",\"outcome\":\"" +
             word_of(j.end) + "\",\"lost_at\":" + tick(j.dropped_at) + "}");
    first = false;
  }
  sink.put("],\"events\":[");
  // Restarted for the new array. A flag serves better than an index here, since events of other
  // kinds are skipped and the first one kept may stand anywhere in the list.
  first = true;
  for (const engine_event& e : r.events) {
    if (e.kind != engine_event_kind::miss &&
        e.kind != engine_event_kind::doomed)
      continue;
    sink.put(std::string(first ? "" : ",") + "{\"tick\":" + num(e.tick) +
             ",\"kind\":\"" +
             (e.kind == engine_event_kind::miss ? "miss" : "doomed") +
             "\",\"task\":" + num(e.task + 1) + ",\"instance\":" +
             num(e.instance) + ",\"deadline\":" + num(e.deadline) + "}");
    first = false;
  }
  sink.put("]}\n");
}

void write_model_text(const model_run& run, text_sink& sink) {
  const engine_result& r = *run.result;
  const model& m = *run.m;
  feasibility f = feasibility_interval(m);
  sink.put("Model: " + clean_utf8(m.name) + "\n");
  sink.put(std::string("Policy: ") + name_of(run.policy) +
           (run.preemptive ? ", preemptive" : ", non-preemptive") + "\n");
  sink.put("Ticks run: 0 to " + num(m.horizon) + "\n");
  sink.put("Feasibility interval: " + interval_words(f) + "\n\n");
  // The table, each column as wide as its widest cell.
  std::vector<std::vector<std::string>> rows = {
      {"task", "jobs", "misses", "worst", "mean", "best", "worst lateness",
       "preemptions"}};
  for (std::size_t i = 0; i < m.tasks.size(); ++i) {
    const task_figures& g = r.figures[i];
    std::string mean = "-";
    // Without a finished job there is nothing to divide by, and the dash stays. The cast makes the
    // quotient the long double that %Lf expects: a sum of 25 over 2 jobs prints 12.5.
    if (g.finished > 0) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.1Lf",
                    g.response_sum / static_cast<long double>(g.finished));
      mean = buffer;
    }
    auto or_dash = [](int64_t v, bool has) {
      return has ? num(v) : std::string("-");
    };
    rows.push_back({clean_utf8(m.tasks[i].name), num(g.jobs), num(g.misses),
                    or_dash(g.worst_response, g.finished > 0), mean,
                    or_dash(g.best_response, g.finished > 0),
                    or_dash(g.worst_lateness, g.finished > 0),
                    num(g.preemptions)});
  }
  // Widths depend on all rows, which is why the cells are gathered before any is printed.
  std::vector<std::size_t> width(rows[0].size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c)
      width[c] = std::max(width[c], row[c].size());
  }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // Never negative, as width[c] is the largest size in the column. The first column is padded
      // on the right, the others on the left after two spaces: 12 in a column of width 4 gets 2 +
      // 2 spaces.
      std::string pad(width[c] - row[c].size(), ' ');
      line += c == 0 ? row[c] + pad : "  " + pad + row[c];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    sink.put(line + "\n");
  }
  sink.put(
      "Response times count from each job's arrival; lateness is finish less deadline.\n");
  sink.put("Context switches: " + num(r.ctx_switches) + "\n\n");
  // A negative tick says that no deadline was missed; the other first_miss fields are read only in
  // the other branch.
  if (r.first_miss_tick < 0) {
    sink.put("Verdict: no deadline missed up to tick " + num(m.horizon) + "\n");
  } else {
    sink.put(
        "Verdict: first deadline missed at tick " + num(r.first_miss_tick) +
        ": " +
        clean_utf8(m.tasks[static_cast<std::size_t>(r.first_miss_task)].name) +
        ", job " + num(r.first_miss_instance) + "; " + num(r.misses) +
        " missed in all\n");
  }
  // Tested first because a sample proves nothing even when it covers the interval. A run that is
  // no sample but missed a deadline gets no closing line, as the miss settles the matter.
  if (f.sample) {
    sink.put(
        "This run is one sample, not a proof: it has jitter, sporadic arrivals or execution times below the worst case; tickplan-analyze gives the bounds.\n");
  } else if (r.first_miss_tick < 0) {
    // With an end of 120, a horizon of 120 is enough and 119 is not. An interval without an end
    // can't be covered.
    if (f.end && m.horizon >= *f.end) {
      sink.put(
          "The run covers the feasibility interval, so no deadline is ever missed.\n");
    } else {
      sink.put(
          "The run stops before the end of the feasibility interval: not a proof.\n");
    }
  }
}

}  // namespace tickplan
