// What every policy's dispatcher and set-up share: the tie rule, the
// first-ready search and the making of the lists a policy starts with.
#ifndef TICKPLAN_POLICIES_DISPATCH_H_
#define TICKPLAN_POLICIES_DISPATCH_H_

#include "skiplist/skiplist.h"
#include "taskset/task.h"

namespace tickplan {

/// The chosen task, or the current task when its key value equals the
/// chosen task's; the idle task when the idle task was chosen.
task* keep_on_tie(task* chosen);
/// The candidate, or the idle task for none, kept from the current task as
/// `keep_on_tie` does; the choice holds until a release or a completion.
task* hold_choice(task* candidate);
/// A new empty list with the tag.
skiplist* new_list(char tag);
/// Gives the tasks of the list, in its order, the group and their ranks,
/// and empties the group's ring of waiting tasks.
void make_group(skiplist* list, int16_t group);
/// Makes `key` the compared field of every application task and files
/// every task for release at time 0 in the release table and wheel.
void queue_first_releases(int16_t task::*key);

}  // namespace tickplan

#endif  // TICKPLAN_POLICIES_DISPATCH_H_
