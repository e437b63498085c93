#!/usr/bin/env bash
# The model engine's speed figures, in instructions counted by callgrind
# inside the runs only (--toggle-collect), and its peak memory:
#  1. bench/no-miss-24.tp and bench/overloaded-24.tp under r, e, l and m:
#     simulate() with all it collects against the engine on the converted
#     set, with the ratio;
#  2. a 200-task model over 10^7 ticks: instructions per job, with every
#     job kept and with the figures only (what --format text keeps);
#  3. no-miss-24 as a model with every time multiplied by 1000, against
#     the same model at its own times: the two counts and their ratio;
#  4. the peak resident memory of a 10^9-tick `tickplan-trace --format
#     text` run of a 24-task model (GNU time's maximum resident set).
#
#   bench/engine_instructions.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build/release (built first with the release preset).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -z $build ]]; then
  cmake --preset release >"$work/build.log"
  cmake --build --preset release --target engine_calls tickplan-convert tickplan-trace >>"$work/build.log"
  build=build/release
fi
calls=$build/bench/engine_calls

# Instructions inside the named function for one run of engine_calls.
count() {  # FUNCTION ARGS...
  local fn=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
    "--toggle-collect=*$fn*" "$calls" "$@" >"$work/calls.out" 2>"$work/cg.log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.log"
}

echo "1. simulate() against the engine on the converted set (instructions inside the run)"
for set in no-miss-24 overloaded-24; do
  for letter in r e l m; do
    core=$(count run_core core "bench/$set.tp" "$letter")
    engine=$(count run_engine engine "bench/$set.tp" "$letter")
    awk -v s="$set" -v l="$letter" -v c="$core" -v e="$engine" \
      'BEGIN { printf "   %-14s -%s  simulate %12.0f  engine %12.0f  engine/simulate %.2f\n", s, l, c, e, e / c }'
  done
done

# A 200-task model: periods spread from 1000 to 100000 ticks, utilisation
# about 0.8, made from a fixed seed.
python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
rng = random.Random(200)
lines = ['name = "two hundred"', 'horizon = 10000000']
for i in range(200):
    period = int(1000 * 100 ** rng.random())
    wcet = max(1, int(period * 0.8 / 200 * 2 * rng.random()))
    lines += ['', '[[task]]', f'name = "t{i}"', f'period = {period}', f'wcet = {wcet}']
open(f"{work}/two-hundred.toml", "w").write("\n".join(lines) + "\n")
PY
echo "2. 200 tasks, 10^7 ticks (instructions per job)"
for policy in rm edf llf; do
  for keep in full lean; do
    total=$(count run_engine model "$work/two-hundred.toml" "$policy" "$keep")
    jobs=$(sed 's/ jobs//' "$work/calls.out")
    awk -v p="$policy" -v k="$keep" -v t="$total" -v j="$jobs" \
      'BEGIN { printf "   %-4s %-4s %9d jobs  %6.0f instructions a job\n", p, k, j, t / j }'
  done
done

echo "3. every time multiplied by 1000"
"$build/tickplan-convert" bench/no-miss-24.tp -o "$work/one.toml"
python3 - "$work" <<'PY'
import re, sys
work = sys.argv[1]
text = open(f"{work}/one.toml").read()
text = re.sub(r"^(horizon|period|wcet) = (\d+)$", lambda m: f"{m.group(1)} = {int(m.group(2)) * 1000 + (999 if m.group(1) == 'horizon' else 0)}", text, flags=re.M)
open(f"{work}/thousand.toml", "w").write(text)
PY
for policy in rm edf llf muf; do
  one=$(count run_engine model "$work/one.toml" "$policy")
  thousand=$(count run_engine model "$work/thousand.toml" "$policy")
  awk -v p="$policy" -v a="$one" -v b="$thousand" \
    'BEGIN { printf "   %-4s own times %12.0f  times 1000 %12.0f  ratio %.3f\n", p, a, b, b / a }'
done

echo "4. peak memory of a 10^9-tick --format text run"
python3 - "$work" <<'PY'
import re, sys
work = sys.argv[1]
text = open(f"{work}/one.toml").read()
text = re.sub(r"^horizon = \d+$", "horizon = 1000000000", text, flags=re.M)
open(f"{work}/long.toml", "w").write(text)
PY
for policy in edf llf; do
  /usr/bin/time -v "$build/tickplan-trace" "$work/long.toml" --policy "$policy" --format text \
    >"$work/long.txt" 2>"$work/time.log"
  kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.log")
  secs=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.log")
  echo "   $policy: peak $kb KB, $secs wall; $(grep -c . "$work/long.txt") lines of report"
done
