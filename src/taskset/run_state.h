// The state of one run in one plain record, with the tables of hooks
// through which a policy takes part and through which a run reports what
// happens. Each thread has its own record, so runs on different threads
// never meet; a new run starts with one assignment of a fresh record.
// The run's large areas (timeline, node slots, output bytes) lie beside the
// record in `run_space`: a run writes every byte of them before it reads
// it, so they are never cleared and a new run costs only the small record.
#ifndef TICKPLAN_TASKSET_RUN_STATE_H_
#define TICKPLAN_TASKSET_RUN_STATE_H_

#include <array>
#include <cstdint>
#include <cstdio>

#include "taskset/pool.h"
#include "taskset/scanner.h"
#include "taskset/task.h"

namespace tickplan {

struct skiplist;

/// The last tick a run may simulate; the sentinel's time 32767 lies above.
inline constexpr int LAST_TICK = 32766;
/// The largest time a deadline may reach.
inline constexpr int LAST_TIME = 32767;
/// Room in each timeline row: every tick up to LAST_TICK and an end mark.
inline constexpr int TIMELINE_ROOM = LAST_TICK + 2;
/// Bytes of report text gathered in the run's own areas before they go to
/// the output stream.
inline constexpr std::size_t OUT_BUFFER_BYTES = std::size_t{1} << 16;
/// Bytes of report text gathered before they go to the output stream where
/// a run can have the larger buffer (`larger_output`).
inline constexpr std::size_t LARGE_OUT_BUFFER_BYTES = std::size_t{1} << 20;
/// Room for one task's fixed part of its run lines: `: task x ("name"),
/// instance `.
inline constexpr std::size_t LINE_HEAD_ROOM = 80;
/// Slots of the release table: the idle task's and one per task, rounded
/// up so that a search of the table goes in whole vector steps.
inline constexpr std::size_t RELEASE_ROOM = 32;
/// Buckets of the release wheel: more than the longest period.
inline constexpr std::size_t WHEEL_ROOM = std::size_t{1} << 15;

/// Bytes of a mask of the application tasks' slots, 1 to MAX_TASKS.
inline constexpr std::size_t PRIORITY_BYTES = (MAX_TASKS + 7) / 8;

/// A schedulability test's verdict on the whole set, as its verdict line
/// states it; `none` before the policy's set-up has given one.
enum class schedulability : int8_t { none, is, may_be, may_not_be, is_not };

/// Everything particular to one policy: what the core calls and what the
/// programs say of it. Its rows are in policies/policy_table.h.
struct policy_row {
  char letter;               ///< the option letter, lower case
  const char* display_name;  ///< as the banner and the timeline show it
  const char* short_name;    ///< as the verdict line ends
  const char* plain_name;    ///< in words, as the companions' help shows it
  /// The tasks are split into a critical set, served first, and the others.
  bool has_critical_set;
  const char* sweep_test;    ///< the sweep's name for a run under it
  const char* chart_colour;  ///< the sweep chart's colour for that run
  const char* chart_marker;  ///< and its marker shape
  /// With a critical set: the sweep's name for a run in which no task of
  /// the set fails or loses a deadline; null otherwise.
  const char* critical_test;
  void (*setup)();  ///< the test, the verdict and the lists
  /// The holder of the current tick; sets `choice_holds_until`.
  task* (*select)();
  void (*finish)();      ///< after the clock stops
  int16_t laxity_bonus;  ///< added to the laxity at every release
  /// It chooses by laxity, which ages while a task waits: its groups keep
  /// rings of their waiting tasks, which every change of a task's state
  /// updates. The other policies choose by keys (`task::key_ref`) that
  /// change only at a release.
  bool by_laxity;
};

/// What a run reports as it happens; any hook may be null.
struct event_hooks {
  void (*release)(const task& t);     ///< a new instance of t
  void (*completion)(const task& t);  ///< t's instance ran to its end
  void (*failure)(const task& t);     ///< t's instance passed its deadline
  void (*lost)(const task& t);        ///< t's instance can no longer make it
  void (*holder)(const task& t);      ///< t holds the processor this tick
};

/// Where a run writes and reads; a null stream takes nothing or gives
/// nothing.
struct run_streams {
  std::FILE* out;
  std::FILE* err;
  std::FILE* in;
};

/// The place in a ring of waiting ranks where it starts and ends.
inline constexpr std::size_t WAIT_RING = MAX_TASKS;

/// The ranks of a group that wait, in a ring in ascending order of their
/// waiting keys (`waiting_key`) through `next` and `prev`; it starts and
/// ends at WAIT_RING, a rank that no task has, whose key stands above all.
struct wait_ring {
  std::array<int32_t, MAX_TASKS + 1> keys;
  std::array<uint8_t, MAX_TASKS + 1> next;
  std::array<uint8_t, MAX_TASKS + 1> prev;
};

/// What a slot's text in `run_space().line_heads` holds: its head, then
/// the digits of an instance number. All 0 until the run first prints a
/// line of that task.
struct slot_line {
  int16_t instance;  ///< the instance whose digits follow the head; 0 for none
  uint8_t head_len;  ///< the head's length
  uint8_t end;       ///< the head's and the digits' length
};

/// All the state that a run changes.
struct run_state {
  int16_t clock = 0;
  int16_t max_time = 0;
  /// The task that holds the processor; the idle task when none does.
  task* current = nullptr;
  int16_t ctx_switches = 0;
  /// Number of application tasks, as read from the task-set file.
  int16_t n_tasks = 0;
  std::array<char, MAX_NAME_LEN + 1> set_name{};
  char next_sys_id = 'a';

  /// Slot 0 is the idle task, slots 1 to `n_tasks` the application tasks.
  /// Lists hold pointers into it, so it lives as long as the record.
  std::array<task, MAX_TASKS + 1> task_table{};
  /// The file line each slot's task was read from; 0 for a set installed
  /// from memory.
  std::array<int, MAX_TASKS + 1> task_line{};
  task* idle_task = nullptr;

  /// The last tick through which the dispatcher's last choice stands as
  /// long as no task is released or completes; the dispatcher is not asked
  /// again before. A release or a completion sets it back to -1.
  int16_t choice_holds_until = -1;

  /// The policy's priority list.
  skiplist* prio_list = nullptr;
  /// The least of `run_space.next_release`: the next tick on which tasks
  /// are due.
  int16_t next_due = 0;
  /// One bit per slot of a task whose current instance is released and
  /// not done: the instances whose deadline is a failure when it comes,
  /// and under RM and EDF, which block no task, the ready and running ones.
  uint32_t unfinished = 0;
  /// Maximum Urgency First: the critical set (the same list as `prio_list`).
  skiplist* high_list = nullptr;
  /// Maximum Urgency First: the other tasks.
  skiplist* low_list = nullptr;
  /// Per group of tasks that LLF and MUF choose from (slot 0, for the
  /// tasks of no group, stays unused): its tasks by rank, the ring of those
  /// that wait, and the least waiting key at the last search.
  std::array<std::array<task*, MAX_TASKS>, 3> group_tasks{};
  std::array<wait_ring, 3> waiting{};
  std::array<int32_t, 3> least_waiting_key{};
  /// Where the lists' records and nodes come from; its slots lie in
  /// `run_space`.
  node_pool pool{};
  /// The generator behind the lists' node levels. Its sequence is fixed,
  /// so two runs on the same input take the same memory.
  uint32_t generator_state = 1;

  /// The task-set reader's position in its file.
  scan_state scan{};

  /// The chosen policy, and the verdict its set-up printed.
  const policy_row* policy = nullptr;
  schedulability verdict = schedulability::none;
  /// Who hears of the run's events, and what they keep for themselves.
  const event_hooks* events = nullptr;
  void* event_context = nullptr;
  /// Whether the clock writes each tick's holder into `run_space().timeline`;
  /// a caller that reads no timeline turns it off.
  bool keep_timeline = true;

  /// Where reports, error messages and answers go and come from.
  std::FILE* out = nullptr;
  std::FILE* err = nullptr;
  std::FILE* in = nullptr;
  /// The buffer where report text gathers, and its size:
  /// `run_space().out_bytes` unless the run has a larger one.
  char* out_base = nullptr;
  std::size_t out_capacity = OUT_BUFFER_BYTES;
  /// Bytes of `out_base` gathered and not yet handed to `out`.
  std::size_t out_used = 0;
  /// Each slot's run-line text in `run_space().line_heads`.
  std::array<slot_line, MAX_TASKS + 1> line{};
  /// "At T" of the tick `clock_text_tick` for the run lines, `clock_text_len`
  /// characters.
  std::array<char, 8> clock_text{};
  uint8_t clock_text_len = 0;
  int16_t clock_text_tick = -1;
};

/// The large areas of a run, each written by the run before it is read
/// but for the release wheel and its table.
struct run_space_areas {
  /// The holder's letter of each tick from 0 to `max_time`.
  std::array<char, TIMELINE_ROOM> timeline;
  /// The slots of the run's node pool.
  node_slot pool_slots[POOL_SLOTS];
  /// Each slot's next release time, which is also the deadline of its
  /// current instance: the deadlines of the instances not yet done are
  /// those of the tasks not done. Slots without a task, the idle task's
  /// among them, hold LAST_TIME, which no tick reaches.
  std::array<int16_t, RELEASE_ROOM> next_release;
  /// The release wheel's buckets in use, a power of two less one: the
  /// tasks next released at time T are in bucket T & `wheel_mask`.
  std::size_t wheel_mask;
  /// The release wheel: per bucket, one bit per slot of a task whose next
  /// release falls on a time of that bucket. No two such times are as far
  /// apart as the buckets in use, so a bucket holds the tasks of one time.
  /// Unlike the other areas it is never written whole: every bit in it is
  /// a pending release that `next_release` and `wheel_mask` name, and the
  /// three outlive the run, so that the next run on the thread clears the
  /// few buckets in use instead of all of them.
  uint32_t release_wheel[WHEEL_ROOM];
  /// Rate Monotonic's priority order: per byte of the slot mask above slot
  /// 0, the ranks of the slots its value holds, one bit per rank.
  uint32_t rank_bits[PRIORITY_BYTES][256];
  /// Rate Monotonic's task of each rank.
  std::array<task*, MAX_TASKS> by_rank;
  /// Report text on its way to the output stream.
  char out_bytes[OUT_BUFFER_BYTES];
  /// Per slot: `: task x ("name"), instance ` as its run lines show it,
  /// then the digits of the instance number it last showed.
  char line_heads[MAX_TASKS + 1][LINE_HEAD_ROOM];
};

/// Room for the rank below the laxity base in a waiting key.
inline constexpr int32_t RANK_ROOM = 32;
/// The key of a waiting task: least laxity first (waiting laxities fall
/// alike, so their bases keep their order), then the first in its group.
inline int32_t waiting_key(const task& t) {
  return t.laxity_base * RANK_ROOM + t.rank;
}

#ifdef TICKPLAN_RUN_ON_HEAP
// In a shared object loaded at run time, such as the Python module, a
// thread-local this large cannot sit in the static TLS block, and every use
// of it would call into the dynamic loader. There a thread's run and areas
// live on the heap, found through one small thread-local pointer that does
// sit in the static block.

/// A thread's run and its large areas, in one allocation.
struct run_home {
  run_state state;
  run_space_areas space;
};
/// This thread's home, made on the first call and freed when the thread
/// ends. Declared const, as the C library declares `__errno_location`, so
/// that a function finds it once however often it uses the run.
[[gnu::const, gnu::noinline]] run_home& this_thread_home();

/// This thread's run.
inline run_state& run() {
  return this_thread_home().state;
}
/// This thread's large areas, never cleared.
inline run_space_areas& run_space() {
  return this_thread_home().space;
}
#else
/// This thread's run and large areas, placed beside the executable's own
/// thread-locals.
extern thread_local constinit run_state this_thread_run;
extern thread_local constinit run_space_areas this_thread_space;

/// This thread's run.
inline run_state& run() {
  return this_thread_run;
}
/// This thread's large areas, never cleared.
inline run_space_areas& run_space() {
  return this_thread_space;
}
#endif

/// Starts a fresh run on this thread that uses the given streams.
void begin_run(const run_streams& streams);

/// The current tick.
inline int16_t now() {
  return run().clock;
}

}  // namespace tickplan

#endif  // TICKPLAN_TASKSET_RUN_STATE_H_
