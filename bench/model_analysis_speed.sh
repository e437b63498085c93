#!/usr/bin/env bash
# The model analysis's speed goals, on the release preset: QPA deciding a
# 1000-task set with constrained deadlines and a hyperperiod past 10^12,
# and deadline-monotonic response times with jitter for 1000 tasks (the
# verdict alone, no margins). Prints each run's time (five runs each) and
# the instructions inside the analysis call under callgrind, if valgrind is
# installed. Run it on an otherwise idle machine.
set -eu
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --preset release > "$work/configure.log"
cmake --build --preset release --target model_analysis_calls > "$work/build.log"
bin=build/release/bench/model_analysis_calls
for goal in qpa rta; do
  for _ in 1 2 3 4 5; do "$bin" "$goal"; done
  if [ -n "$(command -v valgrind)" ]; then
    case $goal in
      qpa) call='tickplan::edf_demand*' ;;
      rta) call='tickplan::analyze_fp*' ;;
    esac
    valgrind --tool=callgrind --callgrind-out-file="$work/$goal.out" \
      --toggle-collect="$call" "$bin" "$goal" > "$work/$goal.stdout" 2> "$work/$goal.log"
    echo "$goal: $(grep -E '^(summary|totals):' "$work/$goal.out" | head -1 | awk '{print $2}') instructions in the analysis call"
  fi
done
