// Reads task-set files, then analyses each as the sweep does
// (`analyze(set, analysis_depth::tests)`) and prints one line of its
// answers per file. bench/analysis_instructions.sh runs it under callgrind,
// counting only inside the calls of `analyze_each`, so that the reading
// and the printing stay out of the figure.
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "numtext/decimal.h"
#include "taskset/fail.h"
#include "taskset/loader.h"
#include "taskset/run_state.h"

namespace {

using namespace tickplan;

// Analyses every set; kept out of line so that callgrind can count inside
// it alone.
[[gnu::noinline]] std::vector<set_analysis> analyze_each(
    const std::vector<task_set>& sets) {
  std::vector<set_analysis> answers;
  answers.reserve(sets.size());
  for (const task_set& set : sets)
    answers.push_back(analyze(set, analysis_depth::tests));
  return answers;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<task_set> sets;
  std::vector<const char*> names;
  for (int k = 1; k < argc; ++k) {
    begin_run({nullptr, stderr, nullptr});
    try {
      sets.push_back(read_task_set(argv[k], stderr));
      names.push_back(argv[k]);
    } catch (const run_exit&) {
      std::printf("%s,refused\n", argv[k]);
    }
  }
  begin_run({nullptr, stderr, nullptr});
  std::vector<set_analysis> answers = analyze_each(sets);
  for (std::size_t k = 0; k < sets.size(); ++k) {
    const set_analysis& a = answers[k];
    std::string times;
    for (const auto& r : a.rm.response_times)
      times += r ? std::to_string(*r) + " " : "- ";
    std::printf(
        "%s,%s,%s,%s,%s,%d,%d,%s,%d,%s,%s,%d,%s\n", names[k],
        to_string(a.utilisation).c_str(),
        decimal_text(a.utilisation.value(), 6).c_str(), a.rm.verdict.c_str(),
        to_string(a.rm.hyperbolic_product).c_str(), a.rm.hyperbolic ? 1 : 0,
        a.rm.schedulable ? 1 : 0, times.c_str(), a.edf.schedulable ? 1 : 0,
        a.muf.critical_set.c_str(),
        to_string(a.muf.critical_utilisation).c_str(),
        a.muf.critical_fits ? 1 : 0,
        a.edf.first_failure ? std::to_string(*a.edf.first_failure).c_str()
                            : "-");
  }
  return 0;
}
