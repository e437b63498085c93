#include "modelanalysis/fp_response.h"

#include <compare>

#include "modelanalysis/checked.h"
#include "modelanalysis/utilisation.h"

namespace tickplan {

namespace {

// How a solver pass ended: with an answer in the record, or with a value
// that its integer type cannot hold (the pass is made again wider).
enum class pass_end : int8_t { answered, overflowed };

// The task, the tasks above it and the request, shared by the passes.
struct context {
  const std::vector<rt_task>& tasks;
  std::size_t task;
  const std::vector<std::size_t>& higher;
  int64_t blocking;
  fp_request request;
};

// "" when the level of the task (the task and those above it) has a busy
// period that ends; else why it does not, with `overloaded` set when the
// level needs more than the processor (its backlog, and so its response
// times, then grow without bound). Exact, by the utilisation.
std::string level_never_idles(const context& c, bool& overloaded) {
  std::vector<std::size_t> level = c.higher;
  level.push_back(c.task);
  std::strong_ordering u = compare_to_one(c.tasks, level);
  overloaded = u > 0;
  if (u > 0)
    return "the task and those of higher priority need more than the whole processor, so their busy period never ends";
  if (u < 0) return "";
  bool jitter = false;
  for (std::size_t j : level) jitter = jitter || c.tasks[j].jitter > 0;
  if (c.blocking > 0 || jitter)
    return "the task and those of higher priority use the whole processor and blocking or jitter comes on top, so their busy period never ends";
  return "";
}

// True when the tasks above use the whole processor or more: then no job
// of the task ever finishes.
bool higher_saturate(const context& c) {
  return compare_to_one(c.tasks, c.higher) >= 0;
}

// A record that says the search ends without a value, and why.
void end_without_value(task_response& out, response_status status,
                       std::string reason) {
  out.status = status;
  out.value.reset();
  out.meets = false;
  out.reason = std::move(reason);
}

// One pass of the analysis in the integer type `Int`.
template <class Int>
class pass {
 public:
  explicit pass(const context& c) : c_(c), t_(c.tasks[c.task]) {}

  // Fills `out`; `overflowed` when a value left `Int`.
  pass_end run(task_response& out) {
    out = task_response{};
    return c_.request.non_preemptive ? run_non_preemptive(out)
                                     : run_preemptive(out);
  }

 private:
  // Sum over `members` of ceil((w + J_j + extra) / T_j) C_j into `sum`.
  bool demand(const std::vector<std::size_t>& members, Int w, int64_t extra,
              Int& sum) const {
    sum = 0;
    for (std::size_t j : members) {
      const rt_task& h = c_.tasks[j];
      Int x = 0;
      Int part = 0;
      if (!checked_add(w, Int(h.jitter + extra), x) ||
          !checked_mul(ceil_div(x, Int(h.period)), Int(h.wcet), part) ||
          !checked_add(sum, part, sum))
        return false;
    }
    return true;
  }

  // Sum of the execution times above the task into `sum`; false when it
  // passes `Int`.
  bool higher_wcet(Int& sum) const {
    sum = 0;
    for (std::size_t j : c_.higher)
      if (!checked_add(sum, Int(c_.tasks[j].wcet), sum)) return false;
    return true;
  }

  // Keeps `w` among the iterations when it fits 64 bits.
  static void note(std::vector<int64_t>& values, Int w) {
    if (w <= Int(INT64_MAX)) values.push_back(static_cast<int64_t>(w));
  }

  // The least fixed point of w = lead + demand(higher, w, extra), from
  // `w`; false on overflow, `stop` set when the search must end (a miss
  // known under verdict_only, no fixed point, or the step limit).
  bool fixed_point(Int lead, int64_t extra, Int release, Int& w,
                   std::vector<int64_t>& values, task_response& out,
                   bool& stop) {
    stop = false;
    note(values, w);
    for (;;) {
      Int sum = 0;
      Int next = 0;
      if (!demand(c_.higher, w, extra, sum) || !checked_add(lead, sum, next))
        return false;
      ++out.steps;
      if (next == w) return true;
      w = next;
      note(values, w);
      if (w - release + finish_extra() > Int(t_.deadline) && !out.misses) {
        out.misses = true;
        if (c_.request.verdict_only) {
          end_without_value(out, response_status::bounded, "");
          stop = true;
          return true;
        }
        if (higher_saturate(c_)) {
          end_without_value(
              out, response_status::unbounded,
              "the tasks of higher priority use the whole processor, so the task's first job never finishes");
          stop = true;
          return true;
        }
      }
      if (out.steps >= FP_STEP_LIMIT) {
        end_without_value(out, response_status::stopped,
                          "the recurrence took more steps than the limit");
        stop = true;
        return true;
      }
    }
  }

  // What a job's response adds to w beyond its arrival: its own execution
  // time when w is the time it starts (not preemptive), else nothing.
  Int finish_extra() const {
    return c_.request.non_preemptive ? Int(t_.wcet) : Int(0);
  }

  // Records job q's response `r` and its iterations; true when the search
  // must stop here (a miss under verdict_only).
  bool record(int64_t q, Int r, std::vector<int64_t>& values, Int& worst,
              task_response& out) {
    ++out.jobs;
    if (r > worst) {
      worst = r;
      out.worst_job = q;
      out.iterations = std::move(values);
    }
    if (r > Int(t_.deadline)) out.misses = true;
    if (out.misses && c_.request.verdict_only) {
      end_without_value(out, response_status::bounded, "");
      return true;
    }
    return false;
  }

  // The worst response found, as the answer.
  void finish(Int worst, task_response& out) {
    if (worst > Int(INT64_MAX)) {
      end_without_value(out, response_status::unbounded,
                        "the response time passes 2^63 ticks");
      out.misses = true;
      return;
    }
    out.value = static_cast<int64_t>(worst);
    out.meets = !out.misses;
  }

  // Tindell, Burns and Wellings: job q of the busy period, released at
  // qT - J, ends at the least w = B + (q + 1)C + sum ceil((w + J_j) / T_j)
  // C_j; the busy period goes on while w + J > (q + 1)T. With D <= T the
  // first job decides: if it meets, the busy period ends with it.
  pass_end run_preemptive(task_response& out) {
    Int w = 0;
    Int above = 0;
    if (!higher_wcet(above) ||
        !checked_add(Int(c_.blocking) + Int(t_.wcet), above, w))
      return pass_end::overflowed;
    Int worst = -1;
    bool level_checked = false;
    for (int64_t q = 0;; ++q) {
      Int own = 0;
      Int lead = 0;
      Int release = 0;
      if (!checked_mul(Int(q + 1), Int(t_.wcet), own) ||
          !checked_add(Int(c_.blocking), own, lead) ||
          !checked_mul(Int(q), Int(t_.period), release))
        return pass_end::overflowed;
      release -= t_.jitter;
      std::vector<int64_t> values;
      bool stop = false;
      if (!fixed_point(lead, 0, release, w, values, out, stop))
        return pass_end::overflowed;
      if (stop) return pass_end::answered;
      if (record(q, w - release, values, worst, out)) return pass_end::answered;
      Int next_release = release + Int(t_.period);
      if (t_.deadline <= t_.period || w <= next_release) break;
      if (!level_checked) {
        bool overloaded = false;
        std::string why = level_never_idles(c_, overloaded);
        if (!why.empty()) {
          end_without_value(out, response_status::unbounded, why);
          out.misses = out.misses || overloaded;
          return pass_end::answered;
        }
        level_checked = true;
      }
      if (out.jobs >= FP_JOB_LIMIT) {
        end_without_value(out, response_status::stopped,
                          "the busy period holds more jobs than the limit");
        return pass_end::answered;
      }
      if (!checked_add(w, Int(t_.wcet), w)) return pass_end::overflowed;
    }
    finish(worst, out);
    return pass_end::answered;
  }

  // Davis, Burns, Bril and Lukkien: the level-i busy period t = B + sum
  // over the task and those above of ceil((t + J_k) / T_k) C_k holds
  // Q = ceil((t + J) / T) jobs; job q starts at the least w = B + qC +
  // sum ceil((w + J_k + 1) / T_k) C_k (a job released at the tick it
  // would start still goes first) and ends C later, non-preemptively.
  pass_end run_non_preemptive(task_response& out) {
    bool overloaded = false;
    std::string why = level_never_idles(c_, overloaded);
    if (!why.empty()) {
      end_without_value(out, response_status::unbounded, why);
      out.misses = overloaded;
      return pass_end::answered;
    }
    std::vector<std::size_t> level = c_.higher;
    level.push_back(c_.task);
    Int length = 0;
    Int above = 0;
    if (!higher_wcet(above) ||
        !checked_add(Int(c_.blocking) + Int(t_.wcet), above, length))
      return pass_end::overflowed;
    for (;;) {
      Int sum = 0;
      Int next = 0;
      if (!demand(level, length, 0, sum) ||
          !checked_add(Int(c_.blocking), sum, next))
        return pass_end::overflowed;
      ++out.steps;
      if (next == length) break;
      length = next;
      if (out.steps >= FP_STEP_LIMIT) {
        end_without_value(out, response_status::stopped,
                          "the busy period took more steps than the limit");
        return pass_end::answered;
      }
    }
    Int jobs = ceil_div(length + Int(t_.jitter), Int(t_.period));
    Int worst = -1;
    Int w = Int(c_.blocking) + above;
    for (int64_t q = 0; Int(q) < jobs; ++q) {
      if (q >= FP_JOB_LIMIT) {
        end_without_value(out, response_status::stopped,
                          "the busy period holds more jobs than the limit");
        return pass_end::answered;
      }
      Int own = 0;
      Int lead = 0;
      Int release = 0;
      if (!checked_mul(Int(q), Int(t_.wcet), own) ||
          !checked_add(Int(c_.blocking), own, lead) ||
          !checked_mul(Int(q), Int(t_.period), release))
        return pass_end::overflowed;
      release -= t_.jitter;
      if (w < lead) w = lead;
      std::vector<int64_t> values;
      bool stop = false;
      if (!fixed_point(lead, 1, release, w, values, out, stop))
        return pass_end::overflowed;
      if (stop) return pass_end::answered;
      if (record(q, w - release + Int(t_.wcet), values, worst, out))
        return pass_end::answered;
      if (!checked_add(w, Int(t_.wcet), w)) return pass_end::overflowed;
    }
    finish(worst, out);
    return pass_end::answered;
  }

  const context& c_;
  const rt_task& t_;
};

}  // namespace

task_response fp_response_time(const std::vector<rt_task>& tasks,
                               std::size_t task,
                               const std::vector<std::size_t>& higher,
                               int64_t blocking, fp_request request) {
  const context c{tasks, task, higher, blocking, request};
  task_response out;
  if (pass<int64_t>(c).run(out) == pass_end::answered) return out;
  if (pass<int128>(c).run(out) == pass_end::answered) return out;
  end_without_value(out, response_status::unbounded,
                    "the response time passes 2^126 ticks");
  out.misses = true;
  return out;
}

const char* response_status_text(response_status status) {
  switch (status) {
    case response_status::bounded:
      return "bounded";
    case response_status::unbounded:
      return "unbounded";
    case response_status::stopped:
      return "stopped";
  }
  return "";
}

}  // namespace tickplan
