/*
 * Turns a model into the text of a TOML or JSON file. The keys, their order and the omission of
 * defaults are settled once, in lists of typed entries for the top level and for a task; one
 * renderer per format then writes those lists, so both formats carry the same keys. Names are
 * checked separately, and that check has to succeed before writing, since the writer only asserts
 * it.
 */
#include "model/writer.h"

#include <cassert>
#include <charconv>
#include <nlohmann/json.hpp>
#include <set>

namespace tickplan {

namespace {

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or
// values past U+10FFFF), as TOML and JSON require.
bool is_utf8(const std::string& text) {
  // Indexed by the number of continuation bytes: the smallest value that needs that many. A
  // smaller one is an overlong form, as C0 80, which decodes to 0 with one continuation byte and
  // fails against 0x80.
  static constexpr uint32_t LEAST[] = {0, 0x80, 0x800, 0x10000};
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    uint32_t value = c;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c >> 5) == 6) {
      extra = 1;
      value = c & 0x1fu;
    } else if ((c >> 4) == 14) {
      extra = 2;
      value = c & 0x0fu;
    } else if ((c >> 3) == 30) {
      extra = 3;
      value = c & 0x07u;
    } else {
      // A continuation byte where a lead byte should be, or a byte from 0xF8 up.
      return false;
    }
    // The count from i includes the lead byte, so it must exceed extra; a sequence cut off by the
    // end of the text fails here, before the loop below could read past it.
    if (text.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 2) return false;
      // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      value = value << 6 | (next & 0x3fu);
    }
    if (value < LEAST[extra] || value > 0x10ffff ||
        (value >= 0xd800 && value <= 0xdfff))
      return false;
    i += extra + 1;
  }
  return true;
}

// The text as a TOML basic string, in quotes.
std::string toml_string(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // below; unsigned, they are copied as they are.
    auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          static constexpr char HEX[] = "0123456789ABCDEF";
          out += "\\u00";
          out += HEX[c >> 4];
          out += HEX[c & 15];
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// The shortest text of the double that reads back to it, as a TOML float.
std::string toml_float(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  assert(ec == std::errc());
  std::string text(buffer, end);
  // Without a point or exponent TOML would read an integer: 2.0 is printed as 2 and becomes 2.0
  // again here, while 0.5 and 1e+20 stay as they are.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// One key and its value, for either format.
struct entry {
  const char* key = "";
  // Tells which one of the value fields below is set; the others keep their defaults.
  enum { whole, real, text, flag } type = whole;
  int64_t integer = 0;
  double number = 0.0;
  std::string words;
  bool truth = false;
};

entry whole(const char* key, int64_t value) {
  entry e;
  e.key = key;
  e.type = entry::whole;
  e.integer = value;
  return e;
}
entry real(const char* key, double value) {
  entry e;
  e.key = key;
  e.type = entry::real;
  e.number = value;
  return e;
}
entry text(const char* key, std::string value) {
  entry e;
  e.key = key;
  e.type = entry::text;
  e.words = std::move(value);
  return e;
}
entry flag(const char* key, bool value) {
  entry e;
  e.key = key;
  e.type = entry::flag;
  e.truth = value;
  return e;
}

std::vector<entry> top_entries(const model& m) {
  std::vector<entry> e;
  e.push_back(text("name", m.name));
  e.push_back(whole("horizon", m.horizon));
  if (m.seed != 0) e.push_back(whole("seed", static_cast<int64_t>(m.seed)));
  e.push_back(text("on_miss", word_of(m.on_miss)));
  e.push_back(text("on_doomed", word_of(m.on_doomed)));
  e.push_back(text("ties", word_of(m.ties)));
  if (!m.preemptive) e.push_back(flag("preemptive", false));
  return e;
}

std::vector<entry> task_entries(const model_task& t) {
  std::vector<entry> e;
  e.push_back(text("name", t.name));
  e.push_back(whole("period", t.period));
  // The default here is another field, not a constant: with period 10, a deadline of 10 is left
  // out and one of 8 is written. The same holds for bcet against wcet.
  if (t.deadline != t.period) e.push_back(whole("deadline", t.deadline));
  if (t.offset != 0) e.push_back(whole("offset", t.offset));
  if (t.jitter != 0) e.push_back(whole("jitter", t.jitter));
  e.push_back(whole("wcet", t.wcet));
  if (t.bcet != t.wcet) e.push_back(whole("bcet", t.bcet));
  if (t.execution != execution_kind::wcet)
    e.push_back(text("execution", word_of(t.execution)));
  if (t.arrival != arrival_kind::periodic) {
    e.push_back(text("arrival", word_of(t.arrival)));
    // Slack goes out only beside a non-periodic arrival, and then even when it is zero.
    e.push_back(real("slack", t.slack));
  }
  if (t.jitter != 0 && t.release != release_kind::worst)
    e.push_back(text("release", word_of(t.release)));
  if (t.priority != 0) e.push_back(whole("priority", t.priority));
  if (t.critical) e.push_back(flag("critical", true));
  if (t.blocking != 0) e.push_back(whole("blocking", t.blocking));
  return e;
}

void write_toml_entries(std::string& out, const std::vector<entry>& entries) {
  for (const entry& e : entries) {
    // The keys are plain lower-case words, valid as bare TOML keys, so they need no quoting.
    out += e.key;
    out += " = ";
    switch (e.type) {
      case entry::whole:
        out += std::to_string(e.integer);
        break;
      case entry::real:
        out += toml_float(e.number);
        break;
      case entry::text:
        out += toml_string(e.words);
        break;
      case entry::flag:
        out += e.truth ? "true" : "false";
        break;
    }
    out += '\n';
  }
}

nlohmann::ordered_json json_entries(const std::vector<entry>& entries) {
  // The ordered type keeps keys as inserted; the plain json type would sort them by name.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const entry& e : entries) {
    switch (e.type) {
      case entry::whole:
        object[e.key] = e.integer;
        break;
      case entry::real:
        object[e.key] = e.number;
        break;
      case entry::text:
        object[e.key] = e.words;
        break;
      case entry::flag:
        object[e.key] = e.truth;
        break;
    }
  }
  return object;
}

// The reason a name cannot stand in a model file, or "".
std::string bad_name(const std::string& name) {
  // Each reason is a verb phrase, which the caller puts after the words for whose name it is.
  if (name.empty()) return "is empty";
  if (name.size() > MODEL_MAX_NAME) return "is longer than 64 bytes";
  if (!is_utf8(name)) return "is not UTF-8";
  return "";
}

}  // namespace

std::string unwritable_reason(const model& m) {
  if (std::string why = bad_name(m.name); !why.empty())
    return "the set's name " + why;
  // Holds the names of the tasks already passed, so of two equal names the later task is the one
  // reported.
  std::set<std::string> seen;
  for (std::size_t i = 0; i < m.tasks.size(); ++i) {
    const std::string& name = m.tasks[i].name;
    std::string which = "task " + std::to_string(i + 1);
    if (std::string why = bad_name(name); !why.empty())
      return which + "'s name " + why;
    if (!seen.insert(name).second)
      return which + "'s name \"" + name + "\" is that of an earlier task";
  }
  return "";
}

std::string write_model(const model& m, model_format format) {
  assert(unwritable_reason(m).empty());
  if (format == model_format::json) {
    nlohmann::ordered_json doc = json_entries(top_entries(m));
    // Set before the loop so that a model without tasks still gets an empty task array.
    doc["task"] = nlohmann::ordered_json::array();
    for (const model_task& t : m.tasks)
      doc["task"].push_back(json_entries(task_entries(t)));
    return doc.dump(2) + "\n";
  }
  std::string out;
  // The top-level keys must come before the first task header, because TOML assigns keys after a
  // header to that table.
  write_toml_entries(out, top_entries(m));
  for (const model_task& t : m.tasks) {
    out += "\n[[task]]\n";
    write_toml_entries(out, task_entries(t));
  }
  return out;
}

}  // namespace tickplan
