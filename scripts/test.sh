#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$QUORVANE_ROOT/scripts/setup.sh"
quorvane_configure "$@"
cmake --build "$QUORVANE_BUILD_DIR"
cd "$QUORVANE_BUILD_DIR"
ctest --output-on-failure -j "$(nproc)"
