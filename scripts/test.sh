#!/usr/bin/env bash
# Installs what is missing, checks the architecture, that no file-local name repeats within a target
# and that nothing declared is left unreached, builds everything (a compiler warning fails the
# run) and runs every test while it
# builds the run command's form and the Windows host's layer, then times the run form's start,
# then the tests of the Windows host's layer under wine (scripts/test-windows.sh). Tests are
# switched on whatever the build folder was configured with
# before, and a run that finds no test fails.
# QUORVANE_CHECK_INCLUDES=1 (as CI runs it) also checks, within the build, that every source compiles
# on its own, which the unity batches do not show (scripts/check-includes.py): each batch's files are
# checked beside the other compiles once the batch is built, and the build fails naming every file
# that does not.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$QUORVANE_ROOT/scripts/setup.sh"
check_includes=OFF
if [ "${QUORVANE_CHECK_INCLUDES:-0}" = 1 ]; then
  check_includes=ON
fi
quorvane_configure -DQUORVANE_BUILD_TESTS=ON -DQUORVANE_BUILD_BENCHMARKS=ON \
  -DQUORVANE_CHECK_INCLUDES=$check_includes "$@"
# The layers (which folder may include which, which library may link which) before the long build.
python3 "$QUORVANE_ROOT/scripts/check-architecture.py" "$QUORVANE_BUILD_DIR"
# No file-local name twice within a target: two files that define one would break their target's
# build as soon as a new cost table or file puts them into one unity batch.
python3 "$QUORVANE_ROOT/scripts/unity-clashes.py" "$QUORVANE_BUILD_DIR"
# None of the coroutine forms GCC 12 gets wrong: a conditional operator or a lambda owning its
# captures in a statement that awaits, a capturing coroutine lambda called where it is written.
python3 "$QUORVANE_ROOT/scripts/check-coroutines.py" "$QUORVANE_ROOT"
# Every name a product header declares is used by the product, not by tests alone.
python3 "$QUORVANE_ROOT/scripts/check-unreached.py"
# The build says nothing it need not: a compiler warning fails the run, as a Qt warning fails its
# test (the compiler cache replays a cached compile's warnings, so a warm build shows them too).
build_output=$(cd "$QUORVANE_BUILD_DIR" && pwd)/build-output.log
cmake --build "$QUORVANE_BUILD_DIR" 2>&1 | tee "$build_output"
if grep -q ': warning: ' "$build_output"; then
  echo "test: the build printed compiler warnings:" >&2
  grep ': warning: ' "$build_output" | sort -u >&2
  exit 1
fi
# No function defined by two of the project's libraries (the loader would bind one for both).
python3 "$QUORVANE_ROOT/scripts/check-symbols.py" "$QUORVANE_BUILD_DIR"
# The run command's form (the project's libraries linked in) and the Win32 layer of the Windows
# host (its own cross build) are built while the tests run, at the lowest priority: the tests
# leave some half of the processors idle while they wait on their backends and displays, which
# these builds take without slowing a test, so that neither adds its own minutes after the
# tests. Their output is shown once the tests end.
forms_log=$(cd "$QUORVANE_BUILD_DIR" && pwd)/forms-build.log
# (A session of its own, so that a run cut short ends the whole build with it.)
setsid nice -n 19 bash -c '
  set -euo pipefail
  source "$1/scripts/env.sh"
  quorvane_build_run_form
  bash "$1/scripts/test-windows.sh" build
' bash "$QUORVANE_ROOT" >"$forms_log" 2>&1 &
forms_pid=$!
trap 'kill -- "-$forms_pid" 2>/dev/null || true' EXIT
cd "$QUORVANE_BUILD_DIR"
# Each test runs once: a test that fails on one run of several is a fault to mend, not to retry.
tests_status=0
ctest --output-on-failure --no-tests=error -j "$(nproc)" || tests_status=$?
forms_status=0
wait "$forms_pid" || forms_status=$?
trap - EXIT
cat "$forms_log"
if [ "$tests_status" -ne 0 ]; then
  exit "$tests_status"
fi
if [ "$forms_status" -ne 0 ]; then
  echo "test: building the run command's form or the Windows layer failed (above)" >&2
  exit "$forms_status"
fi
# The run command's form started to its sign-in screen, timed beside the test build and a bare Qt
# Widgets window, on a machine that nothing else keeps busy.
bash "$QUORVANE_ROOT/host/measure-startup.sh" 3
# The tests of the Windows host's layer under wine.
bash "$QUORVANE_ROOT/scripts/test-windows.sh" tests
