// Runs on different threads at once give exactly the bytes that the same
// runs give one after another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../support/harness.h"
#include "driver/simulate.h"
#include "taskset/loader.h"

namespace tickplan {
namespace {

constexpr int kThreads = 8;
constexpr int kSetsPerThread = 50;

// A task-set file of 1 to 6 tasks with small periods, some overloaded,
// some HIGH, so that every policy misses, loses and asks now and then.
std::string random_set(std::mt19937_64& draw, int index) {
  int n = 1 + static_cast<int>(draw() % 6);
  int max_time = static_cast<int>(draw() % 400);
  std::string text =
      "CONFIGURATION FILE:\nstart:\ntest set: Set " + std::to_string(index) +
      "\nMAXTIME: " + std::to_string(max_time) +
      "\nNumber of Application Tasks: " + std::to_string(n) +
      "\napplication tasks description:\nName Criticality Period Execution_time\n";
  for (int i = 0; i < n; ++i) {
    int period = 2 + static_cast<int>(draw() % 30);
    int exec =
        1 + static_cast<int>(draw() % static_cast<unsigned>(period / 2 + 1));
    text += "Task " + std::to_string(i) +
            (draw() % 2 ? ", HIGH, " : ", low, ") + std::to_string(period) +
            ", " + std::to_string(exec) + ".\n";
  }
  return text + "end.\n";
}

struct one_run {
  std::string path;
  std::string option;
};

// Every run's stdout, stderr and status, one string each.
std::string run_all(const std::vector<one_run>& runs) {
  std::string all;
  for (const one_run& r : runs) {
    testing::captured_program result =
        testing::run_in_process({r.option, r.path}, "y\ny\ny\ny\ny\ny\n");
    all += result.out + '\1' + result.err + '\1' +
           std::to_string(result.status) + '\2';
    // The library's own entry runs the same sets too.
    run_result data = simulate(read_task_set(r.path.c_str()), r.option[1]);
    all += data.timeline + std::to_string(data.ctx_switches) +
           std::to_string(data.jobs.size()) + '\2';
  }
  return all;
}

TEST(ThreadsTest, ConcurrentRunsGiveTheBytesOfSequentialRuns) {
  std::mt19937_64 draw(20261221);
  std::vector<std::vector<one_run>> work(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    for (int s = 0; s < kSetsPerThread; ++s) {
      int index = t * kSetsPerThread + s;
      // Named by process as well, so that runs of this test side by side
      // never share a file.
      std::string path = ::testing::TempDir() + "tickplan_threads_" +
                         std::to_string(getpid()) + "_" +
                         std::to_string(index) + ".tp";
      testing::write_file(path, random_set(draw, index));
      for (const char* option : {"-r", "-e", "-l", "-m"})
        work[t].push_back({path, option});
    }
  }

  std::vector<std::string> sequential;
  for (const auto& runs : work) sequential.push_back(run_all(runs));

  std::vector<std::string> concurrent(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] { concurrent[t] = run_all(work[t]); });
  }
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t)
    EXPECT_TRUE(concurrent[t] == sequential[t]) << "thread " << t;
  for (const auto& runs : work) {
    for (std::size_t i = 0; i < runs.size(); i += 4)
      std::remove(runs[i].path.c_str());
  }
}

}  // namespace
}  // namespace tickplan
