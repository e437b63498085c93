#!/usr/bin/env python3
"""Runs two tickplan binaries on the same random task sets and reports every
run whose standard output, standard error or exit status differ.

    bench/differential.py OLD NEW [--sets N] [--seed S] [--jobs J]

Each set is run under all four policies; MUF runs get "y" answers, "n"
answers or no input at all. Some sets are light, some overloaded, some
carry HIGH tasks that do not fit; periods run from 1 to 50 mostly, longer
now and then, MAXTIME up to 32766. A few runs write to a full device (a
node like /dev/full made in the temporary folder; without the right to
mknod those runs write to a pipe instead, as said at the start), and a few
sets are ill-formed, so that the error paths are compared too. The sets
live in a temporary folder that is removed at the end, unless --keep.
"""
import argparse
import os
import random
import shutil
import stat
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

NAME_CHARS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-%\t'\"()/\\"


def random_name(rng):
    """A task or set name of 1 to 50 characters, now and then odd ones."""
    length = rng.choice([1, 3, 8, 20, 50, rng.randint(1, 50)])
    return "".join(rng.choice(NAME_CHARS) for _ in range(length)).replace(",", ";").lstrip("\t") or "x"


def random_set(rng):
    """The text of one task-set file."""
    n = rng.choice([1, 2, 3, 5, 8, 12, 24, rng.randint(1, 24)])
    kind = rng.choice(["light", "light", "full", "overloaded", "overloaded", "extreme"])
    long_periods = rng.random() < 0.25
    tasks = []
    for _ in range(n):
        period = rng.randint(1, 50) if not long_periods or rng.random() < 0.5 else rng.randint(51, 3000)
        if kind == "light":
            exec_time = max(1, min(period, round(period * rng.uniform(0.01, 1.6 / n))))
        elif kind == "full":
            exec_time = max(1, min(period, round(period * rng.uniform(0.5, 1.5) / n)))
        elif kind == "overloaded":
            exec_time = max(1, min(period, round(period * rng.uniform(0.3, 4.0) / n)))
        else:
            exec_time = rng.randint(1, period)
        crit = "HIGH" if rng.random() < 0.4 else rng.choice(["low", "LOW", "medium", "high"])
        tasks.append((random_name(rng), crit, period, exec_time))
    # The largest MAXTIME whose last deadlines all stay within tick 32767.
    longest = min((32767 // t[2]) * t[2] - 1 for t in tasks)
    max_time = rng.choice([
        rng.randint(0, 80),
        rng.randint(0, 400),
        rng.randint(0, min(3000, longest)),
        rng.randint(0, longest),
        longest,
        longest,
    ])
    if rng.random() < 0.03:
        max_time = rng.choice([32766, longest + 1, 32767, -1])
    ill = rng.random() < 0.02
    if ill and tasks:
        name, crit, period, _ = tasks[0]
        tasks[0] = (name, crit, period, period + 1)
    lines = ["CONFIGURATION FILE:", "start:", "test set: " + random_name(rng), "MAXTIME: %d" % max_time,
             "Number of Application Tasks: %d" % n, "application tasks description:",
             "Name Criticality Period Execution_time"]
    lines += ["%s, %s, %d, %d." % t for t in tasks]
    lines.append("end.")
    return "\n".join(lines) + "\n"


def full_device(folder):
    """The path of a node like /dev/full made in FOLDER, or None (with a
    message) where mknod is not permitted."""
    path = os.path.join(folder, "full")
    try:
        os.mknod(path, stat.S_IFCHR | 0o600, os.makedev(1, 7))
    except OSError as e:
        print("no full-device node (%s): its runs write to a pipe instead" % e.strerror, file=sys.stderr)
        return None
    return path


def run(binary, option, path, stdin, full):
    """Standard output, standard error and status of one run; FULL is the
    path of a full device for standard output, or None."""
    if full:
        with open(full, "wb") as sink:
            p = subprocess.run([binary, option, path], input=stdin, stdout=sink, stderr=subprocess.PIPE)
        return b"", p.stderr, p.returncode
    p = subprocess.run([binary, option, path], input=stdin, capture_output=True)
    return p.stdout, p.stderr, p.returncode


def compare(args, case):
    path, option, stdin, full = case
    old = run(args.old, option, path, stdin, full)
    new = run(args.new, option, path, stdin, full)
    if old == new:
        return None
    parts = [name for name, a, b in zip(("stdout", "stderr", "status"), old, new) if a != b]
    return "%s %s stdin=%r full=%s: %s differ" % (path, option, stdin, full is not None, ", ".join(parts))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--sets", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--keep", action="store_true", help="keep the folder of sets")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    folder = tempfile.mkdtemp(prefix="tickplan-diff-")
    full = full_device(folder)
    cases = []
    for i in range(args.sets):
        path = os.path.join(folder, "set%05d.tp" % i)
        with open(path, "w") as f:
            f.write(random_set(rng))
        for option in ("-r", "-e", "-l", "-m"):
            stdin = b""
            if option == "-m":
                stdin = rng.choice([b"", b"y\n" * 30, b"n\n", b"y\nn\n", b"\n"])
            cases.append((path, option, stdin, full if rng.random() < 0.03 else None))

    with ThreadPoolExecutor(args.jobs) as pool:
        differences = [d for d in pool.map(lambda c: compare(args, c), cases) if d]
    for d in differences[:50]:
        print(d)
    print("%d runs, %d differ%s" % (len(cases), len(differences), "" if not args.keep else "; sets in " + folder))
    if not args.keep and not differences:
        shutil.rmtree(folder)
    elif differences:
        print("sets kept in", folder)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
