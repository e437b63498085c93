/*
 * Turns a model file's text into a checked model, or throws model_error at the first thing it
 * refuses. read_model_file loads the bytes and hands them to parse_model, which builds a tree with
 * the parser of the format and passes it to read_tree. That reads the top keys, then the tasks one
 * by one, compares the tasks with each other and last settles the horizon, whose default depends
 * on them. A checker carries the file's name through these steps, so that a refusal can say where
 * it arose.
 */
#include "model/reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <sstream>

#include "model/feasibility.h"
#include "model/tree.h"

namespace tickplan {

model_error::model_error(std::string file, int line, int column,
                         std::string key, std::string message)
    : file_(std::move(file)),
      line_(line),
      column_(column),
      key_(std::move(key)),
      message_(std::move(message)) {
  text_ = file_;
  if (line_ > 0)
    text_ += ":" + std::to_string(line_) + ":" + std::to_string(column_);
  text_ += ": ";
  if (!key_.empty()) text_ += key_ + ": ";
  text_ += message_;
}

namespace {

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() &&
         text.substr(text.size() - tail.size()) == tail;
}

// The checks of one file: each refusal names the file, the place and the
// key path.
class checker {
 public:
  explicit checker(const std::string& file) : file_(file) {}

  // Being [[noreturn]], it lets callers go on as if the check had passed, and lets word() end
  // without a return.
  [[noreturn]] void refuse(const tree_node& at, const std::string& key,
                           const std::string& message) const {
    throw model_error(file_, at.line, at.column, key, message);
  }

  // Returns the whole number at the node, refused outside [low, high].
  int64_t whole(const tree_node& node, const std::string& key, int64_t low,
                int64_t high, const std::string& high_words = "") const {
    // `high_words` replaces the digits of the upper bound in the message. A bcet of 9 with a wcet
    // of 5 gives "expected a whole number from 1 to the wcet 5, not 9".
    std::string range =
        "expected a whole number from " + std::to_string(low) + " to " +
        (high_words.empty() ? std::to_string(high) : high_words);
    if (node.type != tree_node::kind::integer) refuse(node, key, range);
    if (node.integer < low || node.integer > high) {
      refuse(node, key, range + ", not " + std::to_string(node.integer));
    }
    return node.integer;
  }

  // Returns the index of the node's text among the words, refused when it
  // is none of them.
  std::size_t word(const tree_node& node, const std::string& key,
                   const std::vector<const char*>& words) const {
    std::string list;
    // Joins the words for the message: three of them come out as "a", "b" or "c", with the quotes.
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i > 0) list += i + 1 == words.size() ? " or " : ", ";
      list += std::string("\"") + words[i] + "\"";
    }
    if (node.type != tree_node::kind::text)
      refuse(node, key, "expected " + list);
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (node.text == words[i]) return i;
    }
    refuse(node, key, "expected " + list + ", not \"" + node.text + "\"");
  }

  std::string name(const tree_node& node, const std::string& key) const {
    if (node.type != tree_node::kind::text)
      refuse(node, key, "expected a text of 1 to 64 bytes");
    // The size counts bytes, not characters, so a name with accents reaches the limit sooner.
    if (node.text.empty() || node.text.size() > MODEL_MAX_NAME) {
      refuse(node, key,
             "expected a text of 1 to 64 bytes, not " +
                 std::to_string(node.text.size()));
    }
    return node.text;
  }

  bool flag(const tree_node& node, const std::string& key) const {
    if (node.type != tree_node::kind::boolean)
      refuse(node, key, "expected true or false");
    return node.boolean;
  }

  double real(const tree_node& node, const std::string& key, double low,
              double high) const {
    std::string range =
        "expected a number from " + number(low) + " to " + number(high);
    double value = 0.0;
    if (node.type == tree_node::kind::real) {
      value = node.real;
    } else if (node.type == tree_node::kind::integer) {
      // A whole number is taken as a real, so `slack = 1` means the same as `slack = 1.0`.
      value = static_cast<double>(node.integer);
    } else {
      refuse(node, key, range);
    }
    // Written as a negated test so that NaN is refused too: both comparisons are false for it.
    if (!(value >= low && value <= high)) refuse(node, key, range);
    return value;
  }

  // Refuses a key given twice in one table (JSON allows it; TOML does not)
  // and any key not in `known`.
  void known_keys(const tree_node& table, const std::string& prefix,
                  const std::vector<const char*>& known) const {
    std::map<std::string, int> seen;
    for (const tree_member& member : table.members) {
      std::string key = prefix + member.key;
      // Members are checked in their order in the table, so the first bad key is the one reported,
      // at the key's own place rather than its value's.
      if (std::find_if(known.begin(), known.end(), [&](const char* k) {
            return member.key == k;
          }) == known.end()) {
        std::string list;
        for (std::size_t i = 0; i < known.size(); ++i)
          list += (i > 0 ? ", " : "") + std::string(known[i]);
        throw model_error(file_, member.line, member.column, key,
                          "unknown key; the keys here are " + list);
      }
      // The count before the increment is 0 at a key's first use and 1 at its second, which is
      // refused. After this check a key has one value, so member_of may stop at its first match.
      if (seen[member.key]++ > 0)
        throw model_error(file_, member.line, member.column, key,
                          "given twice");
    }
  }

 private:
  // The stream's default format keeps bounds short: 1000.0 prints as "1000", where std::to_string
  // would give "1000.000000".
  static std::string number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
  }

  // A reference, not a copy: the string given to the constructor must outlive the checker.
  const std::string& file_;
};

// The member of the table named `key`, or null.
const tree_node* member_of(const tree_node& table, std::string_view key) {
  for (const tree_member& member : table.members) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

// A new key must be added to its list here as well as read below, or known_keys refuses it.
// Messages show the keys in this order.
const std::vector<const char*> TOP_KEYS = {"name",       "horizon",   "seed",
                                           "on_miss",    "on_doomed", "ties",
                                           "preemptive", "task"};
const std::vector<const char*> TASK_KEYS = {
    "name",    "period",   "deadline",  "offset",  "jitter",
    "wcet",    "bcet",     "execution", "arrival", "slack",
    "release", "priority", "critical",  "blocking"};
// The greatest time a model may hold, since times lie strictly below the limit. The words beside
// it spare the messages a number of 19 digits.
constexpr int64_t TIME_MAX = MODEL_TIME_LIMIT - 1;
const char* const TIME_MAX_WORDS = "2^62 - 1";

// Reads one task's table; `key` is its path, "task[N]".
model_task read_task(const checker& check, const tree_node& table,
                     const std::string& key) {
  if (table.type != tree_node::kind::table)
    check.refuse(table, key, "expected a table of task keys");
  // Runs before the required keys are looked up, so that a misspelt "perod" is reported as
  // unknown, not as a missing period.
  check.known_keys(table, key + ".", TASK_KEYS);
  model_task t;
  auto at = [&](const char* name) { return member_of(table, name); };
  auto path = [&](const char* name) { return key + "." + name; };
  // A missing key has no place of its own, so the refusal points at the task's table.
  auto required = [&](const char* name) -> const tree_node& {
    const tree_node* node = at(name);
    if (node == nullptr)
      check.refuse(table, path(name), "missing: every task needs one");
    return *node;
  };
  t.name = check.name(required("name"), path("name"));
  t.period = check.whole(required("period"), path("period"), 1, TIME_MAX,
                         TIME_MAX_WORDS);
  t.wcet =
      check.whole(required("wcet"), path("wcet"), 1, TIME_MAX, TIME_MAX_WORDS);
  // The default comes from the period, which must have been read by now.
  t.deadline = t.period;
  if (const tree_node* n = at("deadline"))
    t.deadline = check.whole(*n, path("deadline"), 1, TIME_MAX, TIME_MAX_WORDS);
  if (const tree_node* n = at("offset"))
    t.offset = check.whole(*n, path("offset"), 0, TIME_MAX, TIME_MAX_WORDS);
  if (const tree_node* n = at("jitter"))
    t.jitter = check.whole(*n, path("jitter"), 0, TIME_MAX, TIME_MAX_WORDS);
  // The wcet is both the default and the upper bound of the bcet, so it has to be read first.
  t.bcet = t.wcet;
  if (const tree_node* n = at("bcet"))
    t.bcet = check.whole(*n, path("bcet"), 1, t.wcet,
                         "the wcet " + std::to_string(t.wcet));
  // word() returns an index that is cast straight to the enumeration. The words must therefore
  // stand in the order of the enumerators: "uniform" is index 1 and execution_kind::uniform is 1.
  // The same holds for the other casts of word().
  if (const tree_node* n = at("execution"))
    t.execution = static_cast<execution_kind>(
        check.word(*n, path("execution"), {"wcet", "uniform", "bcet"}));
  if (const tree_node* n = at("arrival"))
    t.arrival = static_cast<arrival_kind>(
        check.word(*n, path("arrival"), {"periodic", "sporadic"}));
  // Depends on the arrival read just above: without an arrival key the task is periodic, and a
  // slack is refused.
  if (const tree_node* n = at("slack")) {
    if (t.arrival != arrival_kind::sporadic)
      check.refuse(*n, path("slack"),
                   "applies to sporadic tasks only (arrival = \"sporadic\")");
    t.slack = check.real(*n, path("slack"), 0.0, 1000.0);
  }
  if (const tree_node* n = at("release")) {
    t.release = static_cast<release_kind>(
        check.word(*n, path("release"), {"worst", "random"}));
    // Needs the jitter read earlier. Even the default word "worst" is refused when the jitter is
    // 0.
    if (t.jitter == 0)
      check.refuse(*n, path("release"),
                   "applies to tasks with jitter above 0 only");
  }
  // Starting at 1 leaves 0 free to mean that no priority was given, and the upper bound fits in
  // int32_t.
  if (const tree_node* n = at("priority"))
    t.priority = static_cast<int32_t>(
        check.whole(*n, path("priority"), 1, 1'000'000'000));
  if (const tree_node* n = at("critical"))
    t.critical = check.flag(*n, path("critical"));
  if (const tree_node* n = at("blocking"))
    t.blocking = check.whole(*n, path("blocking"), 0, TIME_MAX, TIME_MAX_WORDS);
  return t;
}

// Refuses two tasks of one name, and priorities given for some tasks only
// or twice the same.
void check_across_tasks(const checker& check, const tree_node& tasks,
                        const model& m) {
  // Both maps lead from a value to the index of the task that used it first. Messages count tasks
  // from 1, so they add 1 to the index.
  std::map<std::string, std::size_t> names;
  std::map<int32_t, std::size_t> priorities;
  const bool any_priority =
      std::any_of(m.tasks.begin(), m.tasks.end(),
                  [](const model_task& t) { return t.priority != 0; });
  for (std::size_t i = 0; i < m.tasks.size(); ++i) {
    const model_task& t = m.tasks[i];
    const tree_node& table = tasks.items[i];
    std::string key = "task[" + std::to_string(i + 1) + "]";
    // emplace() leaves an existing entry alone, so `name_at` then points to the earlier task. If
    // the first and third tasks are both "a", the refusal is at task[3].name and names task[1].
    auto [name_at, fresh] = names.emplace(t.name, i);
    if (!fresh) {
      // member_of cannot return null here, as read_task has refused a task without a name.
      check.refuse(*member_of(table, "name"), key + ".name",
                   "the name \"" + t.name + "\" is also that of task[" +
                       std::to_string(name_at->second + 1) + "]");
    }
    // Without this, a set with no priorities would be refused, since each task holds 0.
    if (!any_priority) continue;
    if (t.priority == 0)
      check.refuse(
          table, key + ".priority",
          "missing: a priority is given for some tasks, so every task needs one");
    auto [prio_at, unique] = priorities.emplace(t.priority, i);
    if (!unique) {
      check.refuse(*member_of(table, "priority"), key + ".priority",
                   "priority " + std::to_string(t.priority) +
                       " is also that of task[" +
                       std::to_string(prio_at->second + 1) + "]");
    }
  }
}

// The set's default name: the file's name without its folder and ending.
std::string default_name(const std::string& file) {
  // With no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is kept.
  std::string name = file.substr(file.find_last_of('/') + 1);
  std::size_t dot = name.find_last_of('.');
  // Cuts at the last dot, so "a.b.json" gives "a.b". A dot in first place is no ending: ".toml"
  // stays whole.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  // This name does not pass through check.name, so its bounds of 1 to 64 bytes are kept here.
  if (name.size() > MODEL_MAX_NAME) name.resize(MODEL_MAX_NAME);
  return name.empty() ? "model" : name;
}

// The model that the tree of a file holds, every key checked; a missing
// horizon is the feasibility interval's end, or refused past 10^9 ticks
// unless `rule` says that the model will not be run.
model read_tree(const checker& check, const tree_node& root, horizon_rule rule,
                const std::string& file) {
  if (root.type != tree_node::kind::table)
    check.refuse(root, "", "expected a table of keys at the top");
  check.known_keys(root, "", TOP_KEYS);
  model m;
  auto at = [&](const char* name) { return member_of(root, name); };
  m.name = default_name(file);
  if (const tree_node* n = at("name")) m.name = check.name(*n, "name");
  if (const tree_node* n = at("seed"))
    m.seed = static_cast<uint64_t>(
        check.whole(*n, "seed", 0, INT64_MAX, "2^63 - 1"));
  if (const tree_node* n = at("on_miss"))
    m.on_miss = static_cast<miss_rule>(
        check.word(*n, "on_miss", {"continue", "abort", "skip"}));
  if (const tree_node* n = at("on_doomed"))
    m.on_doomed = static_cast<doomed_rule>(
        check.word(*n, "on_doomed", {"run", "drop", "core"}));
  if (const tree_node* n = at("ties"))
    m.ties =
        static_cast<tie_rule>(check.word(*n, "ties", {"core", "file-order"}));
  if (const tree_node* n = at("preemptive"))
    m.preemptive = check.flag(*n, "preemptive");
  const tree_node* tasks = at("task");
  if (tasks == nullptr)
    check.refuse(root, "task", "missing: a model needs at least one [[task]]");
  if (tasks->type != tree_node::kind::array)
    check.refuse(*tasks, "task", "expected an array of tables ([[task]])");
  // Checked before the loop, so an oversized array is refused without reading its tasks.
  if (tasks->items.empty() || tasks->items.size() > MODEL_MAX_TASKS)
    check.refuse(
        *tasks, "task",
        "expected 1 to 4096 tasks, not " + std::to_string(tasks->items.size()));
  // Keeps m.tasks[i] and tasks->items[i] the same task, which check_across_tasks relies on to find
  // the place of a refusal.
  for (std::size_t i = 0; i < tasks->items.size(); ++i) {
    m.tasks.push_back(read_task(check, tasks->items[i],
                                "task[" + std::to_string(i + 1) + "]"));
  }
  check_across_tasks(check, *tasks, m);
  if (const tree_node* n = at("horizon")) {
    m.horizon = check.whole(*n, "horizon", 0, TIME_MAX, TIME_MAX_WORDS);
    m.horizon_given = true;
  } else {
    // With no offsets and deadlines at the periods, periods 4 and 6 give a horizon of 12. Periods
    // 99999 and 100000 give 9999900000, which is past the default limit.
    feasibility f = feasibility_interval(m);
    // An empty end means that the interval reached MODEL_TIME_LIMIT, so it has to be tested before
    // the value is read.
    bool past_limit = !f.end || *f.end > MODEL_DEFAULT_HORIZON_LIMIT;
    if (past_limit && rule == horizon_rule::not_needed) return m;
    if (past_limit) {
      check.refuse(root, "horizon",
                   "missing: the feasibility interval ends " +
                       (f.end ? "at tick " + std::to_string(*f.end)
                              : std::string("past tick 2^62")) +
                       ", past 10^9, so the horizon must be given");
    }
    m.horizon = *f.end;
  }
  return m;
}

}  // namespace

// The match is case-sensitive: "set.JSON" is not taken for a model file.
bool is_model_path(std::string_view path) {
  return ends_with(path, ".toml") || ends_with(path, ".json");
}

// A name with neither ending is read as TOML, so this does not tell whether the path is a model
// file.
model_format format_of_path(std::string_view path) {
  return ends_with(path, ".json") ? model_format::json : model_format::toml;
}

model parse_model(std::string_view text, const std::string& file,
                  model_format format, horizon_rule rule) {
  checker check(file);
  tree_node root;
  // Syntax errors of either parser become a model_error with an empty key, since no key path is
  // known at that point.
  try {
    root = format == model_format::json ? parse_json_tree(text)
                                        : parse_toml_tree(text);
  } catch (const tree_syntax_error& error) {
    throw model_error(file, error.line, error.column, "", error.message);
  }
  return read_tree(check, root, rule, file);
}

model read_model_file(const std::string& path, horizon_rule rule) {
  // Binary mode keeps the bytes as they are in the file, so no line ending is translated before
  // parsing.
  std::FILE* in = std::fopen(path.c_str(), "rb");
  // fopen() takes memory for its buffer: memory that ran out is not a
  // file that cannot be opened.
  if (in == nullptr && errno == ENOMEM) throw std::bad_alloc();
  if (in == nullptr) {
    throw model_error(
        path, 0, 0, "",
        std::string("cannot open the file: ") + std::strerror(errno));
  }
  std::string text;
  char buffer[65536];
  std::size_t got = 0;
  // fread returns 0 both at the end of the file and on an error; ferror below tells them apart.
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    text.append(buffer, got);
  // errno is saved before fclose, which may overwrite it.
  int error = std::ferror(in) != 0 ? errno : 0;
  std::fclose(in);
  if (error != 0) {
    throw model_error(
        path, 0, 0, "",
        std::string("cannot read the file: ") + std::strerror(error));
  }
  return parse_model(text, path, format_of_path(path), rule);
}

}  // namespace tickplan
