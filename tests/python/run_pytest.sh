#!/usr/bin/env bash
# Runs pytest on test files of the Python module against a build tree, with
# the build's package first on the module path and its programs for the
# cross-checks. Exits 77 (skipped) when pytest is missing, unless
# TICKPLAN_REQUIRE_PYTHON=1 asks for the tests to run.
#
# Usage: run_pytest.sh PYTHON BUILD_DIR TEST_FILE...
set -u
python=$1 build=$2
shift 2
# Asks whether pytest is there without importing it, so that nothing is
# printed that would have to be thrown away.
if ! "$python" -c "import importlib.util, sys; sys.exit(importlib.util.find_spec('pytest') is None)"; then
  message="pytest is not installed for $python: the Python tests are skipped (apt-get install python3-pytest)"
  if [ "${TICKPLAN_REQUIRE_PYTHON:-0}" = 1 ]; then
    echo "$message, and TICKPLAN_REQUIRE_PYTHON=1 requires them" >&2
    exit 1
  fi
  echo "$message"
  exit 77
fi
export PYTHONPATH=$build/python${PYTHONPATH:+:$PYTHONPATH} TICKPLAN_BIN_DIR=$build
exec "$python" -m pytest -q -p no:cacheprovider "$@"
