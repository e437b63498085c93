// The report that closes a run: the timeline in pieces with its time scale,
// the context switches and the cross-reference of task letters.
#ifndef TICKPLAN_REPORT_TIMELINE_H_
#define TICKPLAN_REPORT_TIMELINE_H_

namespace tickplan {

/// Ticks shown in one piece of the timeline.
inline constexpr int PIECE_WIDTH = 75;

/// Prints the timeline report from the holders in `run_space().timeline`.
void print_timeline();

}  // namespace tickplan

#endif  // TICKPLAN_REPORT_TIMELINE_H_
