#include "trace/palette.h"

namespace tickplan {

const char* task_colour(std::size_t index) {
  // Vermilion and black are kept for the deadline marks; more tasks than
  // colours repeat the cycle, and each has a lane of its own anyway.
  static constexpr const char* colours[] = {"#56b4e9", "#e69f00", "#009e73",
                                            "#f0e442", "#0072b2", "#cc79a7"};
  return colours[index % (sizeof colours / sizeof colours[0])];
}

}  // namespace tickplan
