#!/usr/bin/env bash
# Compares the sweep's tests at two revisions on one fixed batch of task
# sets: instructions per set (callgrind, on every 20th set), sets per second
# on one core, and the verdicts of every set, which must be the same.
#
#   [PERIODS=MIN:MAX] [TOLERANCE=E] \
#     bench/sweep_instructions.sh [BASE_REVISION] [SETS_PER_POINT]
#
# BASE_REVISION defaults to 80ced18, the last revision whose simulations
# collected every event; SETS_PER_POINT to 100 (20 points, so 2,000 sets
# for each n of 8 and 24). Both revisions build bench/sweep_decide.cc from
# this tree against their own library. Figures are only worth recording on
# an otherwise idle machine.
#
# The batch is made by this tree's tickplan-gen, with its default periods
# and tolerance unless PERIODS or TOLERANCE give its --periods and
# --tolerance (PERIODS=10:1000 makes sets with the periods of the earlier
# generator). A point that the generator refuses as out of reach at that
# tolerance is made with --tolerance 1 instead, which takes every draw as
# it comes, as the earlier generator did; the script says which points.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-80ced18}
sets=${2:-100}
periods=()
if [[ -n ${PERIODS:-} ]]; then periods=(--periods "$PERIODS"); fi
tolerance=()
if [[ -n ${TOLERANCE:-} ]]; then tolerance=(--tolerance "$TOLERANCE"); fi
here=$PWD
work=$(mktemp -d)
cleanup() {
  git worktree remove --force "$work/base" >>"$work/log" 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

cmake --preset release >>"$work/log"
cmake --build --preset release --target sweep_decide tickplan-gen >>"$work/log"
new=build/release/bench/sweep_decide

git worktree add --detach "$work/base" "$base" >>"$work/log" 2>&1
cp bench/sweep_decide.cc "$work/base/bench/"
if ! grep -q sweep_decide "$work/base/bench/CMakeLists.txt"; then
  printf '\nadd_executable(sweep_decide sweep_decide.cc)\ntarget_link_libraries(sweep_decide PRIVATE tickplan_lib)\n' >>"$work/base/bench/CMakeLists.txt"
fi
cmake -S "$work/base" -B "$work/base/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >>"$work/log"
cmake --build "$work/base/build" --target sweep_decide >>"$work/log"
old=$work/base/build/bench/sweep_decide

# Instructions of one callgrind run of the decider on the files listed.
instructions() {
  local program=$1 list=$2
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$program" $(cat "$list") 2>&1 >"$work/callgrind.stdout" |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

# Seconds that the decider takes over every file listed.
seconds() {
  local start end
  start=$(date +%s.%N)
  xargs "$1" <"$2" >"$work/timed"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

# Makes the point's sets with the batch's options, or, when the generator
# refuses the point as out of reach, with every draw taken as it comes.
make_point() {
  local n=$1 p=$2 u
  u=$(awk -v p="$p" 'BEGIN { printf "%.2f", p * 0.05 }')
  local point=(-n "$n" -u "$u" --count "$sets" --seed $((n * 1000 + p)) --out "$work/n$n/u$u")
  if "$here/build/release/tickplan-gen" "${point[@]}" "${periods[@]}" "${tolerance[@]}" >>"$work/log" 2>"$work/gen-error"; then
    return
  fi
  if ! grep -q 'out of reach' "$work/gen-error"; then
    cat "$work/gen-error" >&2
    exit 1
  fi
  echo "n = $n, u = $u: out of reach at the batch's tolerance; made with --tolerance 1"
  "$here/build/release/tickplan-gen" "${point[@]}" "${periods[@]}" --tolerance 1 >>"$work/log"
}

echo "batch: tickplan-gen ${periods[*]:-(default periods)} ${tolerance[*]:-(default tolerance)}"
printf '%-4s %-8s %14s %16s\n' n code "instr/set" "sets/s per core"
for n in 8 24; do
  for p in $(seq 1 20); do make_point "$n" "$p"; done
  ls -d "$work/n$n"/*/*.tp >"$work/all$n"
  awk 'NR % 20 == 1' "$work/all$n" >"$work/some$n"
  xargs "$old" <"$work/all$n" >"$work/old$n"
  xargs "$new" <"$work/all$n" | cut -d, -f1-9 >"$work/new$n"
  if ! cmp -s "$work/old$n" "$work/new$n"; then
    echo "n = $n: the verdicts differ:" >&2
    diff "$work/old$n" "$work/new$n" | head >&2
    exit 1
  fi
  count=$(wc -l <"$work/all$n")
  some=$(wc -l <"$work/some$n")
  : >"$work/none"
  empty=$(instructions "$old" "$work/none")
  for code in old new; do
    program=${!code}
    total=$(instructions "$program" "$work/some$n")
    time=$(seconds "$program" "$work/all$n")
    awk -v n="$n" -v c="$code" -v t="$total" -v e="$empty" -v s="$some" -v k="$count" -v time="$time" \
      'BEGIN { printf "%-4s %-8s %14.0f %16.1f\n", n, c, (t - e) / s, k / time }'
  done
  echo "n = $n: the same verdicts on all $count sets"
done
