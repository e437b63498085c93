// Messages formatted into strings, for errors that are returned rather
// than printed.
#ifndef TICKPLAN_GEN_MESSAGE_H_
#define TICKPLAN_GEN_MESSAGE_H_

#include <string>

#include "taskset/output.h"

namespace tickplan {

/// The text that printf would write for `format` and its arguments.
std::string printed(const char* format, ...) TICKPLAN_PRINTF(1, 2);

}  // namespace tickplan

#endif  // TICKPLAN_GEN_MESSAGE_H_
