// The text of a task-set file, in the form the reader takes.
#ifndef TICKPLAN_GEN_WRITER_H_
#define TICKPLAN_GEN_WRITER_H_

#include <string>

#include "taskset/task_set.h"

namespace tickplan {

/// The whole file for `set`, with `comment` (one line, no line feed) as a
/// comment line after the header. The names must be fit for the file: at
/// most 50 characters, no line feed, and no comma in a task name.
std::string task_set_text(const task_set& set, const std::string& comment);

}  // namespace tickplan

#endif  // TICKPLAN_GEN_WRITER_H_
