#!/usr/bin/env bash
# A sweep as a hostile or unlucky user meets it: killed at random moments
# and resumed, stopped by SIGINT and SIGTERM, run twice into one folder,
# short of threads, on a file system that fills up; and acceptance.csv
# checked against per-set.csv. Every ending must leave either the whole
# new results or the old ones, byte for byte.
set -uo pipefail
sweep=$(realpath "$1")
work=$(mktemp -d)
cleanup() {
  [ -n "${mounted:-}" ] && umount "$work/full" 2>"$work/umount.err"
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
files="per-set.csv acceptance.csv weighted.csv acceptance.svg"

# A background job of a script starts with SIGINT ignored; this gives
# the sweep its default action back, as a terminal's job would have it.
with_signals() {
  exec python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execv(sys.argv[1], sys.argv[1:])' "$@"
}

# Waits until the file is there and not empty, for as long as a loaded
# machine may take to start a program; false if it never is.
appears() {
  for _ in $(seq 3000); do [ -s "$1" ] && return 0; sleep 0.02; done
  return 1
}

# Waits until the sweep into the folder has started: its journal is there.
started() {
  appears "$1/.tickplan-sweep.journal" || fail "the sweep into $1 did not start"
}

# Sleeps the percentage of the reference sweep's time: the moments chosen
# fall within a sweep however fast this build and machine run it.
sleep_part() {
  local ms=$((reference_ms * $1 / 100))
  sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"
}

# A second or two on two threads, on the machine this was written on.
options=(-n 6 --from 0.1 --to 1.1 --step 0.2 --sets 150 --seed 77 --periods 5:400 --threads 2)
small=(-n 3 --from 0.5 --to 0.6 --step 0.1 --sets 5 --seed 3)

# The folder holds the reference's files, byte for byte, and nothing of
# the sweep's own but its lock.
same_as_reference() {
  local dir=$1 what=$2 name
  for name in $files; do
    cmp -s "ref/$name" "$dir/$name" || fail "$what: $name differs from the uninterrupted sweep's"
  done
  if ls -A "$dir" | grep -v -x -e per-set.csv -e acceptance.csv -e weighted.csv -e acceptance.svg -e .tickplan-sweep.lock | grep -q .; then
    fail "$what: left behind: $(ls -A "$dir" | tr '\n' ' ')"
  fi
}

began=$(date +%s%N)
"$sweep" "${options[@]}" --out ref 2>ref.err || fail "the reference sweep failed"
reference_ms=$((($(date +%s%N) - began) / 1000000))
[ -s ref.err ] && fail "a sweep whose standard error is not a terminal wrote on it: $(cat ref.err)"

# SIGKILL at random moments, then --resume, until a run completes. The
# moments are drawn from a span that halves whenever a run ended before
# its kill (the reference may have run on a busier machine), and the runs
# go on until three were killed.
RANDOM=7
kills=0
span=100
for ((attempt = 1; attempt <= 40 && (attempt <= 8 || kills < 3); attempt++)); do
  "$sweep" "${options[@]}" --resume --out killed 2>>killed.err &
  pid=$!
  sleep_part $(((RANDOM % 6 * 10 + 20) * span / 100))
  kill -KILL "$pid" 2>>kill.err
  wait "$pid" 2>>kill.err
  if (($? == 128 + 9)); then kills=$((kills + 1)); else span=$((span / 2)); fi
done
"$sweep" "${options[@]}" --resume --out killed 2>>killed.err || fail "the last --resume failed: $(cat killed.err)"
((kills >= 3)) || fail "only $kills of the runs were killed before they ended"
same_as_reference killed "killed $kills times and resumed"

# A sweep killed while it renamed its results into place left their
# temporary files; the next sweep into the folder removes them, and no
# other program's.
mkdir planted
touch planted/.tickplan-sweep-Ab12Yz planted/.tickplan-Ab12Yz
"$sweep" "${small[@]}" --out planted 2>planted.err || fail "a sweep after a killed one failed"
[ -e planted/.tickplan-sweep-Ab12Yz ] && fail "a killed sweep's temporary file was left"
[ -e planted/.tickplan-Ab12Yz ] || fail "another program's temporary file was removed"

# Starts a sweep into the folder and sends it the signal once it has
# run the percentage of the reference's time; its status. A sweep that
# ended before the signal came (status 0) tells nothing of the signal, so
# it is run again, each time signalled sooner.
stopped_by() {
  local signal=$1 dir=$2 part=20 status
  shift 2
  for _ in 1 2 3 4 5 6; do
    rm -rf "$dir"
    with_signals "$sweep" "$@" --out "$dir" 2>"$dir.err" &
    pid=$!
    started "$dir"
    sleep_part "$part"
    kill -"$signal" "$pid"
    wait "$pid"
    status=$?
    ((status != 0)) && break
    part=$((part / 2))
  done
  return "$status"
}

# SIGINT and SIGTERM: a clean stop with a line on how to go on, 130 and 143.
for signal in INT TERM; do
  stopped_by "$signal" "stop$signal" "${options[@]}"
  status=$?
  expected=$([ "$signal" = INT ] && echo 130 || echo 143)
  [ "$status" = "$expected" ] || fail "SIG$signal: status $status, expected $expected"
  grep -q "^tickplan-sweep: stopped by SIG$signal after [0-9]* of 900 sets; run the same command with --resume to go on from there$" "stop$signal.err" ||
    fail "SIG$signal: $(cat "stop$signal.err")"
  [ -e "stop$signal/per-set.csv" ] && fail "SIG$signal: a stopped sweep wrote per-set.csv"
  "$sweep" "${options[@]}" --resume --out "stop$signal" 2>"resume$signal.err" || fail "SIG$signal: --resume failed"
  same_as_reference "stop$signal" "stopped by SIG$signal and resumed"
done

# A journal from other options is refused.
stopped_by INT other "${options[@]}"
"$sweep" "${options[@]/77/78}" --resume --out other 2>other.err
status=$?
[ "$status" = 2 ] || fail "a journal from other options: status $status"
grep -q "comes from a sweep with other options" other.err || fail "a journal from other options: $(cat other.err)"

# A journal whose rows were changed after the sweep wrote them is refused
# (a verdict flipped in a row before its checkpoint), and so is one that
# another version wrote; each message says to start afresh, and a run
# without --resume then gives the reference's bytes.
edit_journal() {
  python3 - "$1/.tickplan-sweep.journal" "$2" <<'PY'
import sys
path, what = sys.argv[1], sys.argv[2]
lines = open(path).read().split("\n")
if what == "version":
    lines[0] = lines[0].replace("tickplan-sweep ", "tickplan-sweep 0.0.1-", 1)
else:
    k = next(i for i, l in enumerate(lines) if i > 0 and l and not l.startswith("#"))
    row = lines[k].split(",")
    row[7] = "0" if row[7] == "1" else "1"  # the verdict of ll
    lines[k] = ",".join(row)
open(path, "w").write("\n".join(lines))
PY
}
for what in verdict version; do
  stopped_by INT "edited-$what" "${options[@]}"
  grep -q '^[0-9]' "edited-$what/.tickplan-sweep.journal" || fail "$what: the stopped sweep kept no row"
  edit_journal "edited-$what" "$what" || fail "$what: the journal could not be edited"
  "$sweep" "${options[@]}" --resume --out "edited-$what" 2>"edited-$what.err"
  status=$?
  [ "$status" = 2 ] || fail "a journal with its $what changed: status $status"
  if [ "$what" = verdict ]; then
    expected="the rows before do not match the journal's checkpoint; the journal was changed after the sweep wrote it; run without --resume to start afresh"
  else
    expected="was written by tickplan-sweep 0.0.1-[^ ]*, not by this one ([^)]*); run without --resume to start afresh"
  fi
  grep -q "^tickplan-sweep: --resume: .*$expected\$" "edited-$what.err" || fail "a journal with its $what changed: $(cat "edited-$what.err")"
  [ -e "edited-$what/per-set.csv" ] && fail "a refused journal's sweep wrote per-set.csv"
  "$sweep" "${options[@]}" --out "edited-$what" 2>"afresh-$what.err" || fail "$what: a sweep afresh after a refused journal failed"
  same_as_reference "edited-$what" "started afresh after a journal with its $what changed"
done

# Two sweeps into one folder: the second is refused at once, naming the
# first; the first writes its files whole. The first one's lock stays
# behind it and blocks nobody. The first is held stopped while the second
# starts, so that it cannot end before the second tries.
"$sweep" "${options[@]}" --out twice 2>twice1.err &
first=$!
appears twice/.tickplan-sweep.lock || fail "the first of two sweeps took no lock"
kill -STOP "$first"
"$sweep" "${options[@]}" --out twice 2>twice2.err
status=$?
kill -CONT "$first"
wait "$first" || fail "the first of two sweeps failed: $(cat twice1.err)"
[ "$status" = 1 ] || fail "the second of two sweeps: status $status"
grep -q "^tickplan-sweep: --out twice is in use by another sweep (process $first)" twice2.err ||
  fail "the second of two sweeps: $(cat twice2.err)"
same_as_reference twice "the first of two sweeps"
"$sweep" "${options[@]}" --out twice 2>twice3.err || fail "a sweep after one that ended was refused"

# Threads that cannot be started: one line, the same bytes.
TICKPLAN_SWEEP_START_LIMIT=0 "$sweep" "${options[@]/--threads/--threads}" --out fewer 2>fewer.err ||
  fail "a sweep short of threads failed"
[ "$(cat fewer.err)" = "tickplan-sweep: only 1 of 2 threads could be started; going on with 1" ] ||
  fail "short of threads: $(cat fewer.err)"
same_as_reference fewer "a sweep short of threads"

# A file system that fills up: the results of the run before stay whole.
large=(-n 6 --from 0.1 --to 1.1 --step 0.2 --sets 3000 --seed 77 --periods 5:400)
mkdir full
if mount -t tmpfs -o size=256k tmpfs full 2>mount.err; then
  mounted=1
  "$sweep" "${small[@]}" --out full/out 2>small.err || fail "the small sweep failed"
  cp -r full/out before
  "$sweep" "${large[@]}" --out full/out 2>full.err
  status=$?
  limit="a full file system"
else
  "$sweep" "${small[@]}" --out full/out 2>small.err || fail "the small sweep failed"
  cp -r full/out before
  (trap '' XFSZ; ulimit -f 64; exec "$sweep" "${large[@]}" --out full/out) 2>full.err
  status=$?
  limit="a file-size limit"
fi
[ "$status" = 1 ] || fail "$limit: status $status"
grep -q "^tickplan-sweep: cannot write" full.err || fail "$limit: $(cat full.err)"
for name in $files; do
  cmp -s "before/$name" "full/out/$name" || fail "$limit: $name of the run before was changed"
done
ls -A full/out | grep -v -x -e .tickplan-sweep.lock -e .tickplan-sweep.journal | grep -q '^\.tickplan-' &&
  fail "$limit: a temporary file was left: $(ls -A full/out)"

# acceptance.csv against per-set.csv: counts, undecided sets, ratios over
# the decided ones, exactness, utilisations, intervals and redraws,
# computed here from the rows alone.
python3 - ref/per-set.csv ref/acceptance.csv <<'PY' || fail "acceptance.csv does not follow from per-set.csv"
import csv, math, sys
from fractions import Fraction
rows = [r for r in csv.DictReader(l for l in open(sys.argv[1]) if not l.startswith("#"))]
tests = ["ll", "hyperbolic", "rm-exact", "edf-exact", "sim-rm", "sim-edf", "sim-llf", "sim-muf", "muf-critical"]
z = 1.959963984540054
def six(q):  # half up, as the sweep rounds
    return "%d.%06d" % divmod(math.floor(q * 10**6 + Fraction(1, 2)), 10**6)
bad = 0
for a in csv.DictReader(open(sys.argv[2])):
    sets = [r for r in rows if r["point"] == a["point"]]
    us = [Fraction(r["utilisation"]) for r in sets]
    verdicts = [r[a["test"]] for r in sets]
    if tests.index(a["test"]) < 4 and "" in verdicts:
        print(a["test"], "an analysis left a set undecided")
        bad += 1
    k, total = verdicts.count("1"), len(sets)
    undecided = verdicts.count("")
    n = total - undecided
    want = {"accepted": str(k), "total": str(total), "exact": str(int(undecided == 0)), "n": "6",
            "seed": "77", "sets": str(total), "utilisation_mean": six(sum(us) / total), "utilisation_least": six(min(us)),
            "utilisation_greatest": six(max(us)), "ratio": "", "ci_low": "", "ci_high": "",
            "redrawn": str(sum(int(r["redrawn"]) for r in sets)), "undecided": str(undecided)}
    if n > 0:
        p = k / n
        c = (p + z * z / (2 * n)) / (1 + z * z / n)
        h = z / (1 + z * z / n) * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n))
        want.update({"ratio": six(Fraction(k, n)), "ci_low": "%.6f" % max(0, c - h), "ci_high": "%.6f" % min(1, c + h)})
    for key, value in want.items():
        if a[key] != value:
            print(a["point"], a["test"], key, a[key], "expected", value)
            bad += 1
sys.exit(1 if bad else 0)
PY

# On a terminal the bar ends with one summary line.
if script -qec "$sweep ${small[*]} --out tty" "$work/tty.typescript" >tty.out 2>&1; then
  grep -q $'\r\[#*-*\] 10/10 sets' tty.out || fail "no progress bar on a terminal"
  grep -Eq $'10 sets in [0-9]+:[0-9]{2} \\([0-9]+ sets/s\\); simulations: [0-9]+ runs covered their interval with no miss, [0-9]+ missed, [0-9]+ undecided; wrote tty/per-set.csv, tty/acceptance.csv, tty/weighted.csv, tty/acceptance.svg\x1b\\[K\r?$' tty.out ||
    fail "no summary line on a terminal: $(cat -v tty.out)"
  # Five simulation runs a set (four policies and MUF's critical set).
  runs=$(($(grep -Eo "simulations: [0-9]+ runs covered their interval with no miss, [0-9]+ missed, [0-9]+ undecided" tty.out | grep -Eo "[0-9]+" | paste -sd+)))
  [ "$runs" = 50 ] || fail "the summary counts $runs simulation runs of 10 sets, not 50"
fi

((failures == 0)) && echo "all robustness checks passed"
exit $((failures > 0))
