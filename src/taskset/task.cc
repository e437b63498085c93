/*
 * Holds a run's state in namespace-scope variables and puts it back to its starting values for the
 * next run. The reset closes the input file first, then frees the lists, and only then empties the
 * task table. The three standard streams keep whatever they were set to.
 */
#include "taskset/task.h"

#include "skiplist/skiplist.h"
#include "taskset/scanner.h"

namespace tickplan {

int16_t clock = 0;
int16_t max_time = 0;
task* current = nullptr;
int16_t ctx_switches = 0;
int16_t n_tasks = 0;
std::string set_name;
char next_sys_id = 'a';

std::vector<task> task_table;
task* idle_task = nullptr;

std::vector<char> timeline;
std::vector<char> scale_hundreds;
std::vector<char> scale_tens;
std::vector<char> scale_units;

skiplist* prio_list = nullptr;
skiplist* release_list = nullptr;
skiplist* deadline_list = nullptr;
skiplist* high_list = nullptr;
skiplist* low_list = nullptr;

int16_t policy = 0;
policy_hook policy_setup = nullptr;
select_hook policy_select = nullptr;
policy_hook policy_finish = nullptr;

std::FILE* out_stream = stdout;
std::FILE* err_stream = stderr;
std::FILE* in_stream = stdin;

void reset_run_state() {
  scan_close();
  // Lists may be shared: EDF's deadline list and MUF's high list are the
  // priority list itself.
  skiplist* lists[] = {prio_list, release_list, deadline_list, high_list,
                       low_list};
  // Frees each distinct list once: when deadline_list equals prio_list, index 2 matches index 0
  // and is skipped.
  for (std::size_t i = 0; i < std::size(lists); ++i) {
    bool seen = false;
    for (std::size_t j = 0; j < i; ++j) seen = seen || lists[j] == lists[i];
    if (lists[i] != nullptr && !seen) sl_free(lists[i]);
  }
  // Comes after the last sl_free, and is passed over while NIL is null.
  if (NIL != nullptr) sl_shutdown();
  // Nulled so that a second reset finds no list to free again.
  prio_list = release_list = deadline_list = high_list = low_list = nullptr;

  clock = 0;
  max_time = 0;
  current = nullptr;
  ctx_switches = 0;
  n_tasks = 0;
  set_name.clear();
  next_sys_id = 'a';
  task_table.clear();
  idle_task = nullptr;
  timeline.clear();
  scale_hundreds.clear();
  scale_tens.clear();
  scale_units.clear();
  policy = 0;
  policy_setup = nullptr;
  policy_select = nullptr;
  policy_finish = nullptr;
}

}  // namespace tickplan
