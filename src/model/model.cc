/*
 * Turns the model's enumerations into the words a model file uses, and tells whether a model uses
 * priorities. The words are string literals, so the caller never frees them.
 */
#include "model/model.h"

#include <algorithm>

namespace tickplan {

const char* word_of(execution_kind kind) {
  switch (kind) {
    case execution_kind::wcet:
      return "wcet";
    case execution_kind::uniform:
      return "uniform";
    case execution_kind::bcet:
      return "bcet";
  }
  // Reached when the value is none of the enumerators, which a cast can produce.
  return "wcet";
}

const char* word_of(arrival_kind kind) {
  return kind == arrival_kind::sporadic ? "sporadic" : "periodic";
}

const char* word_of(release_kind kind) {
  return kind == release_kind::random ? "random" : "worst";
}

const char* word_of(miss_rule rule) {
  switch (rule) {
    case miss_rule::run_on:
      return "continue";
    case miss_rule::abort:
      return "abort";
    case miss_rule::skip:
      return "skip";
  }
  return "continue";
}

const char* word_of(doomed_rule rule) {
  switch (rule) {
    case doomed_rule::run:
      return "run";
    case doomed_rule::drop:
      return "drop";
    case doomed_rule::core:
      return "core";
  }
  return "run";
}

const char* word_of(tie_rule rule) {
  return rule == tie_rule::file_order ? "file-order" : "core";
}

// An empty model answers false, where all_of alone would say true. A priority of 0 means that none
// was given.
bool has_priorities(const model& m) {
  return !m.tasks.empty() &&
         std::all_of(m.tasks.begin(), m.tasks.end(),
                     [](const model_task& t) { return t.priority != 0; });
}

}  // namespace tickplan
