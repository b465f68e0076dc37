#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Tests are switched on whatever
# the build folder was configured with before, and a run that finds no test fails.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$QUORVANE_ROOT/scripts/setup.sh"
quorvane_configure -DQUORVANE_BUILD_TESTS=ON -DQUORVANE_BUILD_BENCHMARKS=ON "$@"
cmake --build "$QUORVANE_BUILD_DIR"
cd "$QUORVANE_BUILD_DIR"
ctest --output-on-failure --no-tests=error -j "$(nproc)"
