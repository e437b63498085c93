#!/usr/bin/env python3
"""Builds tickplan in Release and prints one table of its speed on the three
benchmark sets under each policy.

    bench/speed.py [--runs N] [--binary PATH] [--no-build] [--no-callgrind]
                   [--sets NAME,...] [--policies LETTERS]

For each set and policy: the bytes and the lines of run messages (deadline
failures and lost deadlines) it prints; the processor time (user + system)
of whole runs writing into a file and of `cat` copying the same bytes from
a file into a file, taken in turns (A B A B ...) so that a loaded or
drifting machine slows both alike, and the median of the ratio of each
pair; the peak memory of a run; the instructions of a whole run as
callgrind counts them (the same on every machine with the same build), per
run-message line and per task-tick (tasks x (MAXTIME + 1)). Every output,
callgrind's among them, goes to a file in a temporary folder.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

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


def cpu_seconds(command, stdin_path, out_path):
    """User + system seconds of one run that reads stdin_path and writes
    standard output and standard error into out_path, from the kernel's
    accounting of the finished child."""
    with open(stdin_path, "rb") as stdin, open(out_path, "wb") as out:
        child = subprocess.Popen(command, stdin=stdin, stdout=out, stderr=subprocess.STDOUT)
        _, _, usage = os.wait4(child.pid, 0)
    return usage.ru_utime + usage.ru_stime


def peak_kilobytes(command, stdin_path, out_path):
    """Peak resident kilobytes of one run, as GNU time tells them (a child
    of this process would count the memory of its fork too)."""
    if not os.path.exists("/usr/bin/time"):
        return None
    with open(stdin_path, "rb") as stdin, open(out_path, "wb") as out:
        p = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdin=stdin, stdout=out,
                           stderr=subprocess.PIPE, text=True)
    return int(p.stderr.strip().splitlines()[-1])


def instructions(command, stdin_path, work):
    """Instructions of the whole run under callgrind."""
    profile = os.path.join(work, "callgrind.out")
    with open(stdin_path, "rb") as stdin, open(os.path.join(work, "callgrind.stdout"), "wb") as out:
        p = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + profile] + command,
                           stdin=stdin, stdout=out, stderr=subprocess.PIPE, text=True)
    match = re.search(r"Collected : (\d+)", p.stderr)
    return int(match.group(1)) if match else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=21, help="timed pairs of runs, in turns (default 21)")
    parser.add_argument("--binary", help="the tickplan to measure (default: the Release build)")
    parser.add_argument("--no-build", action="store_true", help="do not build first")
    parser.add_argument("--no-callgrind", action="store_true", help="skip the instruction counts")
    parser.add_argument("--sets", default=",".join(SETS), help="the sets of bench/ to run (default: all three)")
    parser.add_argument("--policies", default=POLICIES, help="the policy letters (default relm)")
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
        # An empty standard input: a MUF question reads no answer.
        no_input = os.path.join(work, "stdin")
        open(no_input, "wb").close()
        for set_name in args.sets.split(","):
            path = os.path.join(HERE, set_name)
            ticks = task_ticks(path)
            for policy in args.policies:
                command = [binary, "-" + policy, path]
                output = os.path.join(work, "out")
                copy = os.path.join(work, "copy")
                cpu_seconds(command, no_input, output)
                text = open(output, "rb").read()
                lines = len(re.findall(rb"^At \d+: .*(Deadline Failure|will lose its deadline at \d+)$", text, re.M))
                run_times, cat_times, ratios = [], [], []
                for _ in range(args.runs):
                    run_times.append(cpu_seconds(command, no_input, os.path.join(work, "run")))
                    cat_times.append(cpu_seconds([cat, output], no_input, copy))
                    ratios.append(run_times[-1] / cat_times[-1] if cat_times[-1] > 0 else float("nan"))
                peak = peak_kilobytes(command, no_input, os.path.join(work, "run"))
                run_ms = statistics.median(run_times) * 1000
                cat_ms = statistics.median(cat_times) * 1000
                count = instructions(command, no_input, work) if callgrind else None
                rows.append((set_name, "-" + policy, str(len(text)), str(lines), "%.2f" % run_ms, "%.2f" % cat_ms,
                             "%.2f" % statistics.median(ratios), str(peak) if peak else "-",
                             "{:,}".format(count) if count else "-",
                             # Only where the lines make up the run.
                             "%.1f" % (count / lines) if count and lines * 100 >= ticks else "-",
                             "%.2f" % (count / ticks) if count else "-"))

    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
    print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in rows:
        print("| " + " | ".join(c.rjust(w) if i > 1 else c.ljust(w) for i, (c, w) in enumerate(zip(row, widths))) + " |")
    print("\n%s: processor time (user + system) of %d pairs of runs taken in turns, medians; x cat is the median"
          " of the pairs' ratios; instructions from callgrind." % (binary, args.runs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
