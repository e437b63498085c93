#include "trace/csv.h"

#include "trace/columns.h"
#include "trace/text.h"

namespace tickplan {

namespace {

// A tick, or nothing for -1.
std::string tick_field(int tick) {
  return tick < 0 ? std::string() : std::to_string(tick);
}

}  // namespace

std::string jobs_csv(const task_set& set, const run_result& result) {
  std::string text;
  for (std::size_t i = 0; i < JOB_COLUMNS.size(); ++i) {
    text += i == 0 ? "" : ",";
    text += JOB_COLUMNS[i];
  }
  text += '\n';
  for (const job& j : result.jobs) {
    const task_spec& declared =
        set.tasks.at(static_cast<std::size_t>(j.task - 'a'));
    text += j.task;
    text += ',' + csv_field(clean_utf8(declared.name));
    text += ',' + std::to_string(j.instance);
    text += ',' + std::to_string(j.release);
    text += ',' + std::to_string(j.deadline);
    text += ',' + tick_field(j.start);
    text += ',' + tick_field(j.finish);
    text += ',' + (j.finish < 0 ? std::string()
                                : std::to_string(j.finish - j.release));
    text += ',' + std::to_string(j.executed);
    text += ',' + std::to_string(j.preemptions);
    text += ',' + std::string(outcome_name(j.outcome));
    text += ',' + tick_field(j.lost_at);
    text += '\n';
  }
  return text;
}

}  // namespace tickplan
