/*
 * Writes a whole run as indented JSON straight into a text_sink. object_writer and write_array
 * handle brackets, commas and line breaks, while the functions built on them put the values in
 * between, all through the same sink. A key must therefore be written before its value, and a
 * nested object closed before the next key of its parent.
 */
#include "trace/json.h"

#include <vector>

#include "cli/text.h"
#include "policies/policy_table.h"
#include "trace/columns.h"

namespace tickplan {

namespace {

// Writes the members of one object, each on its own line at the object's
// depth, and the brackets around them: "{" where it stands, "}" on a line
// of its own, as dump(2) does.
class object_writer {
 public:
  // The opening bracket goes out on construction, but no destructor matches it: close() has to be
  // called once, after the last member. indent is a view, so its text must outlive the writer.
  object_writer(text_sink& sink, std::string_view indent)
      : sink_(sink), indent_(indent) {
    sink_.put('{');
  }
  // A copy would carry its own first_ and so lose track of the commas.
  object_writer(const object_writer&) = delete;
  object_writer& operator=(const object_writer&) = delete;

  /// Starts the member `key`; its value comes next.
  text_sink& key(std::string_view name) {
    // The comma after a member is written when the next one starts, so the last member gets none.
    // The name is put in unescaped.
    sink_.put(first_ ? "\n" : ",\n");
    first_ = false;
    sink_.put(indent_);
    sink_.put("  \"");
    sink_.put(name);
    sink_.put("\": ");
    return sink_;
  }
  void close() {
    if (!first_) {
      sink_.put('\n');
      sink_.put(indent_);
    }
    sink_.put('}');
  }

 private:
  text_sink& sink_;
  std::string_view indent_;
  bool first_ = true;
};

// Writes "[", then each element on its own line after `indent` + two
// spaces, then "]": "[]" when there is none.
template <typename Each>
void write_array(text_sink& sink, std::string_view indent, std::size_t count,
                 Each each) {
  sink.put('[');
  for (std::size_t i = 0; i < count; ++i) {
    sink.put(i == 0 ? "\n" : ",\n");
    sink.put(indent);
    sink.put("  ");
    // Writes element i to the same sink and must leave out any line feed after it.
    each(i);
  }
  if (count > 0) {
    sink.put('\n');
    sink.put(indent);
  }
  sink.put(']');
}

void put_bool(text_sink& sink, bool value) {
  sink.put(value ? "true" : "false");
}

void put_letter(text_sink& sink, char letter) {
  sink.put('"');
  sink.put(letter);
  sink.put('"');
}

// Elements of tasks, jobs and events sit two levels deep at two spaces a level: the two passed to
// write_array plus the two it adds.
constexpr std::string_view ELEMENT_INDENT = "    ";

void write_task(text_sink& sink, const task_set& set, const run_result& result,
                std::size_t index) {
  const task_entry& declared = set.tasks[index];
  char letter = static_cast<char>('a' + index);
  object_writer t(sink, ELEMENT_INDENT);
  put_letter(t.key("letter"), letter);
  t.key("name").put(json_quoted(declared.name));
  put_bool(t.key("critical"), declared.critical);
  t.key("period").put_int(declared.period);
  t.key("exec_time").put_int(declared.exec_time);
  // The key is left out altogether for policies without a critical set. Otherwise the task's
  // letter is searched for in rejected.
  if (has_critical_set(result.policy)) {
    put_bool(t.key("rejected_from_critical_set"),
             result.rejected.find(letter) != std::string::npos);
  }
  t.close();
}

// name must arrive already quoted by json_quoted, since it is put in as it is.
void write_job(text_sink& sink, const job& j, const std::string& name) {
  object_writer o(sink, ELEMENT_INDENT);
  for (const job_field& field : JOB_FIELDS) {
    text_sink& value = o.key(field.name);
    switch (field.kind) {
      case field_kind::letter:
        put_letter(value, j.task);
        break;
      case field_kind::name:
        value.put(name);
        break;
      case field_kind::number:
        value.put_int(field.value(j));
        break;
      case field_kind::tick:
        if (int tick = field.value(j); tick >= 0) {
          value.put_int(tick);
        } else {
          value.put("null");
        }
        break;
      case field_kind::outcome:
        value.put('"');
        value.put(outcome_name(j.outcome));
        value.put('"');
        break;
    }
  }
  o.close();
}

void write_event(text_sink& sink, const run_event& e) {
  object_writer o(sink, ELEMENT_INDENT);
  o.key("tick").put_int(e.tick);
  o.key("kind").put(e.kind == event_kind::failure ? "\"failure\"" : "\"lost\"");
  put_letter(o.key("task"), e.task);
  o.key("instance").put_int(e.instance);
  // A failure event has no deadline member at all, rather than a null one.
  if (e.kind == event_kind::lost) o.key("deadline").put_int(e.deadline);
  o.close();
}

}  // namespace

void write_run_json(const task_set& set, const run_result& result,
                    text_sink& sink) {
  // Each name is cleaned and quoted once, not once per job.
  std::vector<std::string> names;
  for (const task_entry& declared : set.tasks)
    names.push_back(json_quoted(declared.name));
  // Filtered beforehand because write_array needs the count up front. The pointers stay good as
  // long as result.events is not changed.
  std::vector<const run_event*> events;
  for (const run_event& e : result.events) {
    if (e.kind == event_kind::failure || e.kind == event_kind::lost)
      events.push_back(&e);
  }

  object_writer run(sink, "");
  run.key("set").put(json_quoted(set.name));
  put_letter(run.key("policy"), result.policy);
  run.key("max_time").put_int(set.max_time);
  run.key("context_switches").put_int(result.ctx_switches);
  // The key is written while the arguments are evaluated, before write_array puts its bracket.
  write_array(run.key("tasks"), "  ", set.tasks.size(),
              [&](std::size_t i) { write_task(sink, set, result, i); });
  run.key("timeline").put(json_quoted(result.timeline));
  write_array(run.key("jobs"), "  ", result.jobs.size(), [&](std::size_t i) {
    const job& j = result.jobs[i];
    write_job(sink, j, names.at(static_cast<std::size_t>(j.task - 'a')));
  });
  write_array(run.key("events"), "  ", events.size(),
              [&](std::size_t i) { write_event(sink, *events[i]); });
  run.close();
  sink.put('\n');
}

std::string run_json(const task_set& set, const run_result& result) {
  text_sink sink;
  write_run_json(set, result, sink);
  return sink.take();
}

}  // namespace tickplan
