// Runs one set through tickplan's core (`simulate()`) or the model engine
// (`run_model`), for bench/engine_instructions.sh, which counts under
// callgrind only inside `run_core` or `run_engine`, so that reading the
// file and starting the program stay out of the figure.
//
//   engine_calls core FILE.tp LETTER        simulate() with all it collects
//   engine_calls engine FILE.tp LETTER      the converted set on the engine
//   engine_calls model FILE POLICY [lean]   a model file; lean: figures only
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/simulate.h"
#include "engine/engine.h"
#include "model/from_task_set.h"
#include "model/reader.h"
#include "taskset/fail.h"
#include "taskset/loader.h"
#include "taskset/run_state.h"

namespace {

using namespace tickplan;

[[gnu::noinline]] std::size_t run_core(const task_set& set, char letter) {
  return simulate(set, letter).jobs.size();
}

[[gnu::noinline]] std::size_t run_engine(const model& m,
                                         const engine_options& options) {
  engine_result r = run_model(m, options);
  std::size_t jobs = 0;
  for (const task_figures& f : r.figures)
    jobs += static_cast<std::size_t>(f.jobs);
  return jobs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: engine_calls core|engine|model FILE POLICY [lean]\n");
    return 2;
  }
  std::string mode = argv[1];
  try {
    if (mode == "model") {
      model m = read_model_file(argv[2]);
      engine_options options;
      options.policy = *policy_of_name(argv[3]);
      if (argc > 4 && std::strcmp(argv[4], "lean") == 0)
        options.jobs = options.events = options.slices = false;
      std::printf("%zu jobs\n", run_engine(m, options));
      return 0;
    }
    begin_run({nullptr, stderr, nullptr});
    task_set set = read_task_set(argv[2], stderr);
    char letter = argv[3][0];
    if (mode == "core") {
      std::printf("%zu jobs\n", run_core(set, letter));
    } else {
      engine_options options;
      options.policy = policy_of_letter(letter).value_or(engine_policy::edf);
      std::printf("%zu jobs\n", run_engine(model_from_task_set(set), options));
    }
  } catch (const run_exit& e) {
    return 1;
  } catch (const model_error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
