#!/usr/bin/env bash
# Installs what is missing, checks the architecture, that no file-local name repeats within a target
# and that nothing declared is left unreached, builds everything and runs every test, then builds
# the run command's form and times its start,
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
# No conditional operator in a statement that awaits (the compiler frees its temporaries twice).
python3 "$QUORVANE_ROOT/scripts/check-coroutines.py" "$QUORVANE_ROOT"
# Every name a product header declares is used by the product, not by tests alone.
python3 "$QUORVANE_ROOT/scripts/check-unreached.py"
cmake --build "$QUORVANE_BUILD_DIR"
# No function defined by two of the project's libraries (the loader would bind one for both).
python3 "$QUORVANE_ROOT/scripts/check-symbols.py" "$QUORVANE_BUILD_DIR"
cd "$QUORVANE_BUILD_DIR"
# Each test runs once: a test that fails on one run of several is a fault to mend, not to retry.
ctest --output-on-failure --no-tests=error -j "$(nproc)"
# The run command's form (the project's libraries linked in) is built and started to its sign-in
# screen, timed beside the test build and a bare Qt Widgets window.
quorvane_build_run_form
bash "$QUORVANE_ROOT/host/measure-startup.sh" 3
# The Win32 layer of the Windows host: its own cross build, its tests under wine.
bash "$QUORVANE_ROOT/scripts/test-windows.sh"
