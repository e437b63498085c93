#!/usr/bin/env bash
# Every convention of the companions, held against each of them: the exit
# statuses, the program's name before each message, one wording of a bad
# command line, --help and --version alike, the output options.
# Usage: conventions_test.sh TICKPLAN ANALYZE TRACE GEN SWEEP VERSION EXAMPLES CONVERT
set -u
tickplan=$1 analyze=$2 trace=$3 gen=$4 sweep=$5 version=$6 examples=$7 convert=$8
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tickplan-conventions.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
cp "$examples/example.tp" set.tp
printf 'not a task set\n' >bad.tp
touch plain_file
status=0
fail() { printf 'FAIL %s\n' "$*"; status=1; }

# A private full device: writes to it fail as to a full disk. Made here, so
# that no test writes to a device of the machine.
full=""
if mknod "$scratch/full" c 1 7 2>mknod.err; then full=$scratch/full; fi

declare -A program=([tickplan-analyze]=$analyze [tickplan-trace]=$trace
                    [tickplan-gen]=$gen [tickplan-sweep]=$sweep [tickplan-convert]=$convert)
# The smallest command line that does real work, per program.
declare -A works=([tickplan-analyze]="set.tp" [tickplan-trace]="-r set.tp"
                  [tickplan-gen]="-n 2 -u 0.5" [tickplan-sweep]="-n 2 --sets 1 --from 0.5 --to 0.5 --out swept"
                  [tickplan-convert]="set.tp")
# A value each refuses, and the start of its refusal after the name.
declare -A bad_value=([tickplan-analyze]="--format xml set.tp" [tickplan-trace]="-r set.tp --width 5"
                      [tickplan-gen]="-n 30 -u 0.5" [tickplan-sweep]="-n 2 --sets 0"
                      [tickplan-convert]="--to yaml set.tp")
declare -A bad_said=([tickplan-analyze]="--format xml: expected" [tickplan-trace]="--width 5: expected"
                     [tickplan-gen]="-n 30: expected" [tickplan-sweep]="--sets 0: expected"
                     [tickplan-convert]="--to yaml: expected")
# What each requires, when it is left out.
declare -A lacking=([tickplan-analyze]="" [tickplan-trace]="-r" [tickplan-gen]="-u 0.5" [tickplan-sweep]="merge"
                    [tickplan-convert]="")
declare -A lacking_said=([tickplan-analyze]="missing FILE" [tickplan-trace]="a task-set file must follow -r"
                         [tickplan-gen]="missing -n" [tickplan-sweep]="missing DIR"
                         [tickplan-convert]="missing FILE")
# The long options each must offer.
declare -A options=([tickplan-analyze]="--format --json -o --output --help --version"
                    [tickplan-trace]="--format -o --output --help --version"
                    [tickplan-gen]="-o --output --out --help --version"
                    [tickplan-sweep]="--out --help --version"
                    [tickplan-convert]="--to -o --output --help --version")

run() {  # run NAME ARGS...: sets out, err, code
  local name=$1
  shift
  "${program[$name]}" "$@" >out.txt 2>err.txt
  code=$?
  out=$(cat out.txt) err=$(cat err.txt)
}
# A bad command line: status 2, nothing on standard output, and three lines
# on standard error: the refusal after the name, the usage, where to read on.
expect_usage_error() {  # NAME SAID ARGS...
  local name=$1 said=$2 shown
  shift 2
  run "$name" "$@"
  shown="$name $*"
  shown=${shown% }
  local words=($name)
  [ $code = 2 ] || fail "$shown: status $code, expected 2"
  [ -z "$out" ] || fail "$shown: wrote on standard output"
  local first usage last lines
  first=$(sed -n 1p err.txt) usage=$(sed -n 2p err.txt) last=$(sed -n 3p err.txt)
  lines=$(wc -l <err.txt)
  case $first in
    "$name"*": $said"*) ;;
    *) fail "$shown: refusal \"$first\", expected \"$name...: $said...\"" ;;
  esac
  case $usage in "Usage: $name"*) ;; *) fail "$shown: second line \"$usage\" is not the usage" ;; esac
  case $last in "Run '$name"*" --help' for more information.") ;; *) fail "$shown: third line \"$last\"" ;; esac
  [ "$lines" = 3 ] || fail "$shown: $lines lines on standard error, expected 3"
}

for name in tickplan-analyze tickplan-trace tickplan-gen tickplan-sweep tickplan-convert; do
  # --help: the options, the statuses and the page, on standard output.
  run "$name" --help
  [ $code = 0 ] && [ -z "$err" ] || fail "$name --help: status $code, error \"$err\""
  grep -q "^Usage: $name" out.txt || fail "$name --help: no usage line"
  grep -q "^Exit status: 0 done; 1 a failure, such as output that cannot be written; 2 a bad command line" out.txt ||
    fail "$name --help: no exit statuses"
  grep -qx "See $name(1) for more." out.txt || fail "$name --help: no manual page named"
  for option in ${options[$name]}; do
    grep -qE -- "(^|[ ,])$option([ ,=]|$)" out.txt || fail "$name --help: no $option"
  done

  # --version: the name and the package's version, alone.
  run "$name" --version
  [ $code = 0 ] && [ "$out" = "$name $version" ] && [ -z "$err" ] ||
    fail "$name --version: status $code, \"$out\", expected \"$name $version\""

  # One wording for every bad command line.
  expect_usage_error "$name" "unknown option '--bogus'" ${works[$name]} --bogus
  expect_usage_error "$name" "${bad_said[$name]}" ${bad_value[$name]}
  expect_usage_error "$name" "${lacking_said[$name]}" ${lacking[$name]}
  case $name in
    tickplan-analyze|tickplan-convert) expect_usage_error "$name" "unexpected argument 'extra'" set.tp extra ;;
    tickplan-trace) expect_usage_error "$name" "unexpected argument 'extra'" -r set.tp extra ;;
    *) expect_usage_error "$name" "unexpected argument 'extra'" ${works[$name]} extra ;;
  esac

  # The real work succeeds; every other failure has status 1 and a message
  # after the name.
  run "$name" ${works[$name]}
  [ $code = 0 ] || fail "$name ${works[$name]}: status $code: $err"
  if [ -n "$full" ]; then
    "${program[$name]}" --version >"$full" 2>err.txt
    code=$?
    [ $code = 1 ] && [ "$(cat err.txt)" = "$name: Write error on standard output" ] ||
      fail "$name --version on a full device: status $code, \"$(cat err.txt)\""
  fi
  case $name in
    tickplan-sweep) run "$name" -n 2 --sets 1 --from 0.5 --to 0.5 --out plain_file/x ;;
    *) run "$name" ${works[$name]} -o no/such/folder/out ;;
  esac
  [ $code = 1 ] || fail "$name: an unwritable output gives status $code, expected 1"
  case $err in "$name: "*) ;; *) fail "$name: an unwritable output says \"$err\"" ;; esac

  # - is standard output.
  if [ "$name" != tickplan-sweep ]; then
    run "$name" ${works[$name]} -o -
    [ $code = 0 ] && [ -n "$out" ] || fail "$name -o -: status $code, nothing on standard output"
  fi
done

# A refused merge is a failure of the work, not of the command line.
mkdir empty
run tickplan-sweep merge empty
[ $code = 1 ] || fail "tickplan-sweep merge of a folder without a shard: status $code, expected 1"
case $err in "tickplan-sweep merge: "*) ;; *) fail "tickplan-sweep merge: says \"$err\"" ;; esac

# A task-set file the reader refuses: tickplan's message, byte for byte,
# status 255 and nothing on standard output.
for file in bad.tp no-such.tp; do
  "$tickplan" -r "$file" >expected.out 2>expected.err
  for name in tickplan-analyze tickplan-trace tickplan-convert; do
    case $name in tickplan-trace) run "$name" -r "$file" ;; *) run "$name" "$file" ;; esac
    [ $code = 255 ] && [ -z "$out" ] && cmp -s err.txt expected.err ||
      fail "$name on $file: status $code, \"$err\", expected 255 and \"$(cat expected.err)\""
  done
done

# The policy letter after the options is named as the fault.
expect_usage_error tickplan-trace "the policy letter (-e, -l, -m or -r) must come first" --format csv -r set.tp

# --json is --format json.
run tickplan-analyze set.tp --json
json=$out
run tickplan-analyze --format json set.tp
[ $code = 0 ] && [ "$out" = "$json" ] && [ "${json:0:1}" = "{" ] || fail "tickplan-analyze --json differs from --format json"

# CLI11's own words never reach the user.
for name in tickplan-analyze tickplan-trace tickplan-gen tickplan-sweep tickplan-convert; do
  for args in "--bogus" "--help extra" "-o" "--version=3"; do
    "${program[$name]}" $args >out.txt 2>err.txt
    if grep -qE 'The following argument|is required|Could not convert|not in range|At Most|[Ss]hould be' err.txt; then
      fail "$name $args: CLI11's words: $(cat err.txt)"
    fi
  done
done

[ -n "$full" ] || echo "no private device could be made (not root): write errors on standard output not checked"
[ $status = 0 ] && echo "every companion keeps every convention"
exit $status
