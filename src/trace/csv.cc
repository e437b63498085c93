/*
 * Writes a run's jobs as CSV, with JOB_FIELDS deciding which columns a line has and how they are
 * formatted. The names are prepared first, then each job is written into memory reserved from the
 * sink and committed. jobs_csv runs the same writer into a sink of its own and takes the text.
 */
#include "trace/csv.h"

#include <algorithm>
#include <vector>

#include "cli/text.h"
#include "trace/columns.h"

namespace tickplan {

void write_jobs_csv(const task_set& set, const run_result& result,
                    text_sink& sink) {
  // Each name is cleaned and quoted once, not once per job.
  std::vector<std::string> names;
  for (const task_entry& declared : set.tasks)
    names.push_back(csv_field(declared.name));
  sink.put(csv_header());
  sink.put('\n');
  // Room for a whole line, so that its fields are written straight into
  // the sink's block.
  std::size_t longest_name = 0;
  for (const std::string& name : names)
    longest_name = std::max(longest_name, name.size());
  // No write below tests for space, so this has to cover the name, the numbers, the commas, the
  // outcome word and the line feed.
  const std::size_t line_room =
      longest_name + JOB_FIELDS.size() * text_sink::INT_ROOM + 16;
  for (const job& j : result.jobs) {
    // Letters count from a, so task c takes names[2]; at throws if the letter lies past the
    // declared tasks.
    const std::string& name = names.at(static_cast<std::size_t>(j.task - 'a'));
    char* at = sink.reserve(line_room);
    for (const job_field& field : JOB_FIELDS) {
      if (&field != &JOB_FIELDS.front()) *at++ = ',';
      switch (field.kind) {
        case field_kind::letter:
          *at++ = j.task;
          break;
        case field_kind::name:
          at = std::copy(name.begin(), name.end(), at);
          break;
        case field_kind::number:
          at = write_decimal(at, field.value(j));
          break;
        case field_kind::tick:
          // Tick 0 is a real value; a negative one leaves nothing between the commas.
          if (int tick = field.value(j); tick >= 0)
            at = write_decimal(at, tick);
          break;
        case field_kind::outcome:
          for (const char* c = outcome_name(j.outcome); *c != '\0'; ++c)
            *at++ = *c;
          break;
      }
    }
    *at++ = '\n';
    sink.commit(at);
  }
}

std::string jobs_csv(const task_set& set, const run_result& result) {
  text_sink sink;
  write_jobs_csv(set, result, sink);
  return sink.take();
}

}  // namespace tickplan
