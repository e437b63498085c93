#!/usr/bin/env python3
"""Builds tickplan in Release and prints one table of its speed on the three
benchmark sets under each policy.

    bench/speed.py [--runs N] [--binary PATH] [--no-build] [--no-callgrind]

For each set and policy: the bytes and the lines of run messages (deadline
failures and lost deadlines) it prints; the median wall time of whole runs
and of `cat` of the same output, both into /dev/null, taken in turns (so
that a noisy machine slows both alike), and their ratio; the peak memory of
a run; the instructions of a whole run as callgrind counts them (the same
on every machine with the same build), per run-message line and per
task-tick (tasks x (MAXTIME + 1)).
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SETS = ["overloaded-24.tp", "no-miss-24.tp", "example.tp"]
POLICIES = "relm"


def task_ticks(path):
    """Tasks x (MAXTIME + 1) of a set file."""
    text = open(path, encoding="latin-1").read()
    max_time = int(re.search(r"MAXTIME\s*[:=]\s*(\d+)", text, re.I).group(1))
    tasks = int(re.search(r"Number of Application Tasks\s*[:=]\s*(\d+)", text, re.I).group(1))
    return tasks * (max_time + 1)


def timed(command):
    """Wall seconds of one run into /dev/null."""
    with open(os.devnull, "rb") as stdin, open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        subprocess.run(command, stdin=stdin, stdout=sink, stderr=sink)
        return time.perf_counter() - start


def peak_kilobytes(command):
    """Peak resident kilobytes of one run, as GNU time tells them."""
    if not os.path.exists("/usr/bin/time"):
        return None
    with open(os.devnull, "rb") as stdin:
        p = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdin=stdin, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True)
    return int(p.stderr.strip().splitlines()[-1])


def instructions(command):
    """Instructions of the whole run under callgrind."""
    with open(os.devnull, "rb") as stdin:
        p = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + command,
                           stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    match = re.search(r"Collected : (\d+)", p.stderr)
    return int(match.group(1)) if match else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=11, help="timed runs of each, in turns (default 11)")
    parser.add_argument("--binary", help="the tickplan to measure (default: the Release build)")
    parser.add_argument("--no-build", action="store_true", help="do not build first")
    parser.add_argument("--no-callgrind", action="store_true", help="skip the instruction counts")
    args = parser.parse_args()

    binary = args.binary or os.path.join(ROOT, "build", "release", "tickplan")
    if not args.no_build and not args.binary:
        subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", "release", "--target", "tickplan"], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)
    callgrind = not args.no_callgrind and shutil.which("valgrind") is not None
    cat = shutil.which("cat")

    header = ("set", "policy", "bytes", "lines", "run ms", "cat ms", "x cat", "peak KB", "instructions",
              "per line", "per task-tick")
    rows = []
    with tempfile.TemporaryDirectory() as work:
        for set_name in SETS:
            path = os.path.join(HERE, set_name)
            ticks = task_ticks(path)
            for policy in POLICIES:
                command = [binary, "-" + policy, path]
                output = os.path.join(work, "out")
                with open(os.devnull, "rb") as stdin, open(output, "wb") as out:
                    subprocess.run(command, stdin=stdin, stdout=out, stderr=subprocess.DEVNULL)
                text = open(output, "rb").read()
                lines = len(re.findall(rb"^At \d+: .*(Deadline Failure|will lose its deadline at \d+)$", text, re.M))
                run_times, cat_times = [], []
                for _ in range(args.runs):
                    run_times.append(timed(command))
                    cat_times.append(timed([cat, output]))
                peak = peak_kilobytes(command)
                run_ms = statistics.median(run_times) * 1000
                cat_ms = statistics.median(cat_times) * 1000
                count = instructions(command) if callgrind else None
                rows.append((set_name, "-" + policy, str(len(text)), str(lines), "%.2f" % run_ms, "%.2f" % cat_ms,
                             "%.1f" % (run_ms / cat_ms), str(peak) if peak else "-",
                             "{:,}".format(count) if count else "-",
                             # Only where the lines make up the run.
                             "%.0f" % (count / lines) if count and lines * 100 >= ticks else "-",
                             "%.1f" % (count / ticks) if count else "-"))

    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
    print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in rows:
        print("| " + " | ".join(c.rjust(w) if i > 1 else c.ljust(w) for i, (c, w) in enumerate(zip(row, widths))) + " |")
    print("\n%s, %d timed runs each, medians; instructions from callgrind." % (binary, args.runs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
