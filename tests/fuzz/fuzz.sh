#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz (the fuzz preset) for SECONDS each,
# from its seed corpus and its regression inputs, with the keyword
# dictionary and a limit of one second per input. New inputs go to
# build/fuzz/corpus/TARGET, and an input that fails to
# build/fuzz/artifacts/. Further arguments go to libFuzzer as they are
# (for instance -jobs=14 -workers=14 for a long run on many cores).
# TARGETS="run analyze" limits the run to those targets.
# Targets run side by side, one for every three cores (FUZZ_PARALLEL=N
# says how many), so that the run takes SECONDS on a large machine and
# never more than SECONDS a target on a small one; with further arguments
# (libFuzzer's own -jobs) one at a time unless FUZZ_PARALLEL says more.
# Exits non-zero when any target finds a crash, a leak, a sanitizer report,
# a property that does not hold or a slow input.
set -u
seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz
here=$root/tests/fuzz
mkdir -p "$build/artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cores=$(nproc)
if [ $# -gt 0 ]; then at_once=${FUZZ_PARALLEL:-1}; else at_once=${FUZZ_PARALLEL:-$((cores / 3))}; fi
[[ $at_once =~ ^[1-9][0-9]*$ ]] || at_once=1

# Runs one target into its log; its status goes to NAME.status.
run_target() {
  local fuzzer=$1 name=$2
  shift 2
  local work=$build/corpus/$name
  mkdir -p "$work"
  local inputs=("$here/corpus/$name")
  [ -d "$here/regressions/$name" ] && inputs+=("$here/regressions/$name")
  (cd "$build" && "$fuzzer" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
      -dict="$here/tickplan.dict" -artifact_prefix="$build/artifacts/$name-" \
      -print_final_stats=1 "$@" "$work" "${inputs[@]}") > "$build/$name.log" 2>&1
  echo $? > "$build/$name.status"
}

names=()
for fuzzer in "$build"/tests/fuzz/*_fuzzer; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer" _fuzzer)
  if [ -n "${TARGETS:-}" ] && [[ " $TARGETS " != *" $name "* ]]; then continue; fi
  names+=("$name")
  rm -f "$build/$name.status"
  # Wait for a free slot: at most at_once targets at a time.
  while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do wait -n; done
  echo "== $name: $seconds s"
  run_target "$fuzzer" "$name" "$@" &
done
wait

status=0
for name in "${names[@]}"; do
  result=1
  [ -f "$build/$name.status" ] && result=$(cat "$build/$name.status")
  echo "== $name"
  grep -E '^(#[0-9]+ +DONE|Done [0-9]+ runs|stat::number_of_executed_units)' "$build/$name.log" | tail -2
  if [ "$result" -ne 0 ]; then
    echo "$name failed (status $result); the end of $build/$name.log:"
    tail -40 "$build/$name.log"
    status=1
  fi
done
if [ ${#names[@]} = 0 ]; then
  echo "no fuzz targets in $build/tests/fuzz: build the fuzz preset first"
  status=1
fi
exit $status
