#!/usr/bin/env bash
# Builds tickplan as a user or a packager would: a Release tree in a scratch
# folder, without any test-only package. Installs it into a scratch prefix
# and checks the tree, makes the Debian package and checks its control
# fields, unpacks it into a scratch root, and runs the installed tickplan on
# the installed example, comparing with the output of the given build.
#
# Usage: package_test.sh SOURCE_DIR REFERENCE_TICKPLAN [CXX_COMPILER]
#
# With TICKPLAN_TEST_DPKG_INSTALL=1, as root, it also installs the package
# on this machine with dpkg -i, runs it, and removes it with apt-get remove,
# checking that no file is left behind. It refuses when a tickplan package
# is installed already.
set -euo pipefail
src=$(cd "$1" && pwd)
reference=$2
cxx=${3:-}

for tool in cmake cpack ninja dpkg-deb dpkg-shlibdeps gzip; do
  if [ -z "$(command -v "$tool")" ]; then
    echo "$tool not found: the package is not tested (apt-get install dpkg-dev ninja-build)"
    exit 77
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tickplan-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
build=$scratch/build prefix=$scratch/prefix root=$scratch/root

fail() {
  echo "package test: $*" >&2
  exit 1
}
# Runs a step with its output in a log, shown only when the step fails.
step() {
  local what=$1
  shift
  if ! timeout 900 "$@" >"$scratch/step.log" 2>&1; then
    cat "$scratch/step.log" >&2
    fail "$what failed"
  fi
}

# GoogleTest and Google Benchmark are made unfindable: the tree must build
# and install without them.
step "configure" cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  ${cxx:+-DCMAKE_CXX_COMPILER=$cxx}
step "build" cmake --build "$build"
step "install" cmake --install "$build" --prefix "$prefix"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
python_dir=$(sed -n 's/^TICKPLAN_PYTHON_DIR:INTERNAL=//p' "$build/CMakeCache.txt")
[ -d "$build/python/tickplan" ] || python_dir=""

[ -n "$version" ] || fail "no project version in the build's cache"
programs=$(cd "$build" && find . -maxdepth 1 -type f -executable -name 'tickplan*' -printf '%f\n' | sort)
grep -qx tickplan <<<"$programs" || fail "the build made no tickplan"

# The installed tree holds exactly these files.
{
  for program in $programs; do
    echo "bin/$program"
    echo "share/man/man1/$program.1.gz"
    echo "share/bash-completion/completions/$program"
  done
  echo share/man/man5/tickplan.5.gz
  echo share/man/man5/tickplan-model.5.gz
  echo share/doc/tickplan/README.md
  echo share/doc/tickplan/LICENSE
  echo share/doc/tickplan/copyright
  echo share/doc/tickplan/changelog.Debian.gz
  (cd "$src/examples" && find . \( -name '*.tp' -o -name '*.ipynb' -o -name '*.toml' -o -name '*.json' \) -printf 'share/doc/tickplan/examples/%P\n')
  # The Python package, where the build made its extension.
  if [ -n "$python_dir" ]; then
    (cd "$src/python/tickplan" && find . -maxdepth 1 -type f \( -name '*.py' -o -name '*.pyi' -o -name py.typed \) -printf "$python_dir/tickplan/%P\n")
    (cd "$build/python/tickplan" && find . -maxdepth 1 -name '_core*.so' -printf "$python_dir/tickplan/%P\n")
  fi
} | sort >"$scratch/expected.list"
(cd "$prefix" && find . -type f -printf '%P\n' | sort) >"$scratch/installed.list"
diff -u "$scratch/expected.list" "$scratch/installed.list" >&2 ||
  fail "cmake --install gave other files than expected (- expected, + installed)"
for program in $programs; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done
gzip -t "$prefix"/share/man/man*/*.gz || fail "a manual page is not a valid gzip file"
diff -r "$src/examples" "$prefix/share/doc/tickplan/examples" >&2 ||
  fail "the installed examples differ from examples/"

# The licence, as it is and as the package's copyright file in Debian's
# machine-readable format, whose License field is the licence's terms.
cmp -s "$src/LICENSE" "$prefix/share/doc/tickplan/LICENSE" || fail "the installed LICENSE differs"
copyright=$prefix/share/doc/tickplan/copyright
[ "$(head -1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file does not start with the format's Format field"
! grep -vnE '^([A-Z][A-Za-z-]*: .+| .+|)$' "$copyright" >&2 ||
  fail "the copyright file has lines that are neither a field, a continuation nor a blank"
holder=$(sed -n 's/^Copyright (c) //p' "$src/LICENSE")
grep -qxF "Copyright: $holder" "$copyright" || fail "the copyright file lacks Copyright: $holder"
grep -qx 'Files: \*' "$copyright" || fail "the copyright file has no Files: * paragraph"
terms=$(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//')
[ "$terms" = "$(sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE")" ] ||
  fail "the copyright file's License: Expat field is not the text of LICENSE"

# The package's changelog, as Debian keeps it: gzip -9n (no name, no time
# stamp), one entry for this version's package, signed by the maintainer.
changelog=$prefix/share/doc/tickplan/changelog.Debian.gz
gzip -t "$changelog" || fail "changelog.Debian.gz is not a valid gzip file"
header=$(od -An -tx1 -N10 "$changelog" | tr -d ' \n')
# Bytes 3 (flags: no FNAME), 4-7 (time stamp 0) and 8 (XFL 2: the best compression).
[ "${header:6:10}" = 0000000000 ] && [ "${header:16:2}" = 02 ] ||
  fail "changelog.Debian.gz is not compressed as gzip -9n: header $header"
gzip -dc "$changelog" >"$scratch/changelog"
[ "$(head -1 "$scratch/changelog")" = "tickplan ($version-1) unstable; urgency=medium" ] ||
  fail "the changelog's first line is: $(head -1 "$scratch/changelog")"
grep -qE '^ -- .+ <[^ >]+@[^ >]+>  [A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} \+0000$' "$scratch/changelog" ||
  fail "the changelog has no trailer line of maintainer and date: $(tail -1 "$scratch/changelog")"

step "cpack" sh -c 'cd "$1" && cpack -G DEB' sh "$build"
debs=("$build"/tickplan_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tickplan ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version), expected $version-1"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
grep -qE '^.+ <[^ >]+@[^ >]+>$' <<<"$(field Maintainer)" || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
# Every shared library that an installed program loads comes from a
# package that Depends names (the programs carry the C++ runtime inside).
needed=$(for program in $programs; do objdump -p "$prefix/bin/$program" | awk '$1 == "NEEDED" {print $2}'; done | sort -u)
grep -qx 'libc.so.6' <<<"$needed" || fail "the programs do not load libc.so.6: $needed"
for soname in $needed; do
  path=$(ldconfig -p | awk -v s="$soname" '$1 == s && /x86-64|x86_64/ {print $NF; exit}')
  [ -n "$path" ] || path=$(ldconfig -p | awk -v s="$soname" '$1 == s {print $NF; exit}')
  [ -n "$path" ] || fail "no library $soname on this machine"
  library=$({ dpkg -S "$path" || dpkg -S "$(readlink -f "$path")"; } 2>"$scratch/dpkg-S.err" | head -1 | cut -d: -f1 || true)
  [ -n "$library" ] || fail "no package holds $path, which the programs load"
  tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -qxF "$library" ||
    fail "Depends lacks $library (for $soname): $depends"
done
if dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/'; then
  fail "the package holds files outside /usr"
fi

dpkg-deb -x "$deb" "$root"
(cd "$root/usr" && find . -type f -printf '%P\n' | sort) >"$scratch/packaged.list"
diff -u "$scratch/installed.list" "$scratch/packaged.list" >&2 ||
  fail "the package holds other files than cmake --install (- installed, + packaged)"

# The installed program on the installed example prints what the build's
# own program prints on the same file.
example=$root/usr/share/doc/tickplan/examples/example.tp
code=0
"$root/usr/bin/tickplan" -e "$example" >"$scratch/installed.out" 2>"$scratch/installed.err" || code=$?
[ $code = 0 ] || { cat "$scratch/installed.err" >&2; fail "the installed tickplan -e exits with $code"; }
"$reference" -e "$example" >"$scratch/reference.out" 2>"$scratch/reference.err" ||
  fail "the reference tickplan -e fails"
cmp -s "$scratch/installed.out" "$scratch/reference.out" ||
  { diff -u "$scratch/reference.out" "$scratch/installed.out" >&2; fail "the installed tickplan -e prints otherwise"; }
[ ! -s "$scratch/installed.err" ] || fail "the installed tickplan -e writes to standard error"
for program in $programs; do
  [ "$program" = tickplan ] && continue
  "$root/usr/bin/$program" --version >"$scratch/$program.version" 2>&1 || fail "the installed $program --version fails"
done

# The packaged Python module imports and runs the installed example.
if [ -n "$python_dir" ]; then
  python=$(sed -n 's/^Python_EXECUTABLE:[A-Z]*=//p' "$build/CMakeCache.txt")
  PYTHONPATH=$root/usr/$python_dir "$python" -c '
import sys, tickplan
assert tickplan.__file__.startswith(sys.argv[1]), tickplan.__file__
ts = tickplan.read(sys.argv[2])
sys.stdout.write(ts.simulate("e").report())' "$root/usr/$python_dir" "$example" >"$scratch/python.out" ||
    fail "the packaged Python module does not run"
  cmp -s "$scratch/python.out" "$scratch/reference.out" || fail "the packaged Python module reports otherwise"
fi

if [ "${TICKPLAN_TEST_DPKG_INSTALL:-0}" = 1 ]; then
  [ "$(id -u)" = 0 ] || fail "dpkg -i needs root"
  if dpkg-query -W -f='${Status}' tickplan 2>"$scratch/dpkg-query.err" | grep -q installed; then
    fail "a tickplan package is installed already; not touching it"
  fi
  step "dpkg -i" dpkg -i "$deb"
  /usr/bin/tickplan -e /usr/share/doc/tickplan/examples/example.tp >"$scratch/system.out" ||
    fail "tickplan installed by dpkg fails"
  sed "s|$example|/usr/share/doc/tickplan/examples/example.tp|" "$scratch/reference.out" |
    cmp -s - "$scratch/system.out" || fail "tickplan installed by dpkg prints otherwise"
  step "apt-get remove" env DEBIAN_FRONTEND=noninteractive apt-get remove -y tickplan
  while read -r path; do
    [ ! -e "/$path" ] || fail "/$path is left after apt-get remove"
  done <<<"$(sed 's|^|usr/|' "$scratch/packaged.list")"
  ! dpkg-query -W -f='${Status}' tickplan 2>"$scratch/dpkg-query.err" | grep -q ' installed' ||
    fail "dpkg still lists tickplan as installed"
fi
echo "package test: $(basename "$deb") installs $(wc -l <"$scratch/installed.list") files; the installed tickplan matches"
