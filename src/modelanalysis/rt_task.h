// The task record that the exact analysis of a model works on: whole ticks,
// every field stated, so that the analysis needs nothing of the reader.
#ifndef TICKPLAN_MODELANALYSIS_RT_TASK_H_
#define TICKPLAN_MODELANALYSIS_RT_TASK_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tickplan {

/// One task of a model, as the analysis sees it. Times are whole ticks
/// below 2^62.
struct rt_task {
  std::string name;       ///< unique within the set
  int64_t wcet = 1;       ///< C >= 1, the worst-case execution time
  int64_t period = 1;     ///< T >= 1, or the least gap of a sporadic task
  int64_t deadline = 1;   ///< D >= 1, relative to the job's arrival
  int64_t jitter = 0;     ///< J >= 0: released within [a, a + J]
  int64_t blocking = 0;   ///< B >= 0: the longest blocking by lower tasks
  int64_t offset = 0;     ///< the first arrival
  int64_t priority = 0;   ///< 1 is the highest; 0 when the set has none
  bool critical = false;  ///< MUF's HIGH criticality
};

/// How equal keys (periods under rm, deadlines under dm) are ordered.
enum class equal_keys : int8_t {
  /// Each of two tasks with the same key may delay the other: the sound
  /// assumption when the running job keeps the processor on a tie.
  interfere,
  /// The task earlier in the file has the higher priority.
  file_order,
};

/// Times below this are accepted by the analysis: sums of a few of them
/// stay far inside 64 bits.
inline constexpr int64_t RT_TIME_LIMIT = int64_t{1} << 62;

}  // namespace tickplan

#endif  // TICKPLAN_MODELANALYSIS_RT_TASK_H_
