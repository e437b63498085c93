// The task model: what a model file says, beyond a task-set file's
// period and execution time. Every field has the default that the manual
// page (`man 5 tickplan-model`) states; times are whole ticks.
#ifndef TICKPLAN_MODEL_MODEL_H_
#define TICKPLAN_MODEL_MODEL_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tickplan {

/// Every time of a model lies below this: 2^62 ticks, so that a sum of two
/// times never overflows a signed 64-bit count.
inline constexpr int64_t MODEL_TIME_LIMIT = int64_t{1} << 62;
/// The most tasks a model may hold.
inline constexpr std::size_t MODEL_MAX_TASKS = 4096;
/// The longest task or set name, in bytes of UTF-8.
inline constexpr std::size_t MODEL_MAX_NAME = 64;
/// The longest horizon taken by default, when none is given.
inline constexpr int64_t MODEL_DEFAULT_HORIZON_LIMIT = 1'000'000'000;

/// How long a job's execution takes: `wcet`, drawn in [bcet, wcet], `bcet`.
enum class execution_kind : uint8_t { wcet, uniform, bcet };
/// When jobs arrive: every period, or gaps drawn from [T, T (1 + slack)].
enum class arrival_kind : uint8_t { periodic, sporadic };
/// Where a jittered job is released: at arrival + jitter, or drawn.
enum class release_kind : uint8_t { worst, random };
/// What follows a deadline missed: the job runs on, is dropped there, or is
/// dropped and its task's first release after the deadline is skipped.
enum class miss_rule : uint8_t { run_on, abort, skip };
/// What happens to a waiting job that can no longer meet its deadline: it
/// waits on, it is dropped at once, or (`core`, what a converted task-set
/// file says) it is dropped under the laxity policies, llf and muf, as
/// tickplan drops it, and waits on under the others.
enum class doomed_rule : uint8_t { run, drop, core };
/// How equal keys are ordered: tickplan's own rules, or file order.
enum class tie_rule : uint8_t { core, file_order };

/// One task of a model.
struct model_task {
  std::string name;      ///< unique, 1 to 64 bytes
  int64_t period = 0;    ///< >= 1; the least gap when sporadic
  int64_t deadline = 0;  ///< relative deadline >= 1, from arrival
  int64_t offset = 0;    ///< the first arrival, >= 0
  int64_t jitter = 0;    ///< release jitter, >= 0
  int64_t wcet = 0;      ///< >= 1
  int64_t bcet = 0;      ///< 1 <= bcet <= wcet
  execution_kind execution = execution_kind::wcet;
  arrival_kind arrival = arrival_kind::periodic;
  double slack = 0.5;  ///< sporadic gaps up to period * (1 + slack)
  release_kind release = release_kind::worst;
  int32_t priority = 0;   ///< 1 is the highest; 0 where none is given
  bool critical = false;  ///< MUF's HIGH criticality
  /// The longest time a job can be blocked by lower-priority work (for
  /// the analysis), >= 0.
  int64_t blocking = 0;
};

/// A whole model, tasks in file order.
struct model {
  std::string name;
  /// The last tick simulated: ticks 0 to horizon.
  int64_t horizon = 0;
  /// Whether the file gave the horizon (else it is the feasibility
  /// interval's end).
  bool horizon_given = false;
  uint64_t seed = 0;
  miss_rule on_miss = miss_rule::run_on;
  doomed_rule on_doomed = doomed_rule::run;
  tie_rule ties = tie_rule::core;
  bool preemptive = true;
  std::vector<model_task> tasks;
};

/// The words of the enumerations as a model file spells them.
const char* word_of(execution_kind kind);
const char* word_of(arrival_kind kind);
const char* word_of(release_kind kind);
const char* word_of(miss_rule rule);
const char* word_of(doomed_rule rule);
const char* word_of(tie_rule rule);

/// Whether every task has a `priority` (the reader allows all or none).
bool has_priorities(const model& m);

}  // namespace tickplan

#endif  // TICKPLAN_MODEL_MODEL_H_
