#!/usr/bin/env bash
# Installs what is missing, builds the application and runs it, under a virtual display when
# there is none.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$QUORVANE_ROOT/scripts/setup.sh"
quorvane_configure -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCHMARKS=OFF
cmake --build "$QUORVANE_BUILD_DIR" --target quorvane

app="$QUORVANE_BUILD_DIR/host/quorvane"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$app" "$@"
fi
exec "$app" "$@"
