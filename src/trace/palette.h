// The colours of the picture, from the Okabe-Ito palette, which stays
// distinct for the common forms of colour blindness.
#ifndef TICKPLAN_TRACE_PALETTE_H_
#define TICKPLAN_TRACE_PALETTE_H_

#include <cstddef>

namespace tickplan {

/// The fill of the boxes of the task at `index` in file order, as #rrggbb.
const char* task_colour(std::size_t index);

/// The colour of a missed deadline (the palette's vermilion, its red).
inline constexpr const char* MISS_COLOUR = "#d55e00";

/// The colour of a lost-deadline moment, kept apart from every task fill.
inline constexpr const char* LOST_COLOUR = "#000000";

}  // namespace tickplan

#endif  // TICKPLAN_TRACE_PALETTE_H_
