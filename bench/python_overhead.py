#!/usr/bin/env python3
"""Measures what the Python module adds to the C++ it wraps.

  bench/python_overhead.py [BUILD_DIR]     (default build/release)

For the no-miss 24-task set under each policy: simulate() from C++ with
everything collected (core_benchmark's BM_Collected), TaskSet.simulate()
from Python, then Run.jobs_frame() and Run.jobs (the jobs as objects) of
that run; and the rate of a built-in sweep from Python against
tickplan-sweep's on the same sets (median of five runs each, in turn,
with the load average). Goals: simulate at most 1.3 x the C++,
jobs_frame at most as long again, the sweep within 10 % of
tickplan-sweep. Build the release preset first (cmake --workflow --preset
release is not needed: cmake --preset release && cmake --build --preset
release); figures are only worth recording on an otherwise idle machine.
"""

import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "release").resolve()
sys.path.insert(0, str(BUILD / "python"))
import tickplan  # noqa: E402

SET = ROOT / "bench" / "no-miss-24.tp"
POLICIES = {"r": "rm", "e": "edf", "l": "llf", "m": "muf"}


def best_of(call, repeats=30):
    """The least processor time of the call on this thread, in seconds: on a
    busy machine wall time measures the other processes too."""
    best = float("inf")
    for _ in range(repeats):
        start = time.thread_time()
        call()
        best = min(best, time.thread_time() - start)
    return best


def cxx_collected():
    """Processor seconds per BM_Collected run, by policy letter."""
    done = subprocess.run([str(BUILD / "bench" / "core_benchmark"), "--benchmark_filter=BM_Collected",
                           "--benchmark_format=json", "--benchmark_repetitions=5",
                           "--benchmark_report_aggregates_only=true"],
                          capture_output=True, check=True, text=True)
    times = {}
    for b in json.loads(done.stdout)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        letter = next(k for k, v in POLICIES.items() if b["run_name"].endswith("/" + v))
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        times[letter] = b["cpu_time"] * scale
    return times


def sweep_rates(n=8, points=10, sets=1000, repeats=5):
    """Sets per second of tickplan-sweep and of tickplan.sweep on the same
    sets, on all cores: the median of `repeats` runs of each, taken in
    turn so that both see the same load."""
    us = [round(0.1 * (k + 1), 9) for k in range(points)]
    program, module = [], []
    for _ in range(repeats):
        with tempfile.TemporaryDirectory() as out:
            start = time.perf_counter()
            subprocess.run([str(BUILD / "tickplan-sweep"), "-n", str(n), "--from", "0.1", "--to", str(us[-1]),
                            "--step", "0.1", "--sets", str(sets), "--out", out], check=True, capture_output=True)
            program.append(points * sets / (time.perf_counter() - start))
        start = time.perf_counter()
        rows = tickplan.sweep(n, us, sets)
        module.append(points * sets / (time.perf_counter() - start))
        assert len(rows) == points * sets
    return statistics.median(program), statistics.median(module)


def main():
    ts = tickplan.read(SET)
    cxx = cxx_collected()
    print(f"{'policy':6} {'C++ ms':>8} {'Python ms':>9} {'ratio':>6} {'frame ms':>9} {'frame/sim':>9} "
          f"{'jobs ms':>8} {'jobs':>6}")
    for letter in POLICIES:
        run = ts.simulate(letter)
        py = best_of(lambda: ts.simulate(letter))
        frame = best_of(lambda: run.jobs_frame(), 7)

        def objects():
            run._jobs = None
            return run.jobs

        jobs = best_of(objects, 7)
        print(f"{POLICIES[letter]:6} {cxx[letter] * 1e3:8.3f} {py * 1e3:9.3f} {py / cxx[letter]:6.2f} "
              f"{frame * 1e3:9.3f} {frame / py:9.2f} {jobs * 1e3:8.3f} {len(run.jobs):6}")
    load = os.getloadavg()[0]
    program, module = sweep_rates()
    print(f"sweep (median of 5, load {load:.1f} before, {os.getloadavg()[0]:.1f} after, {os.cpu_count()} cores): "
          f"tickplan-sweep {program:.0f} sets/s, tickplan.sweep {module:.0f} sets/s, ratio {module / program:.3f}")


if __name__ == "__main__":
    main()
