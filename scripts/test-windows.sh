#!/usr/bin/env bash
# Builds the Win32 layer of the Windows host with mingw-w64 into its own folder and runs its tests
# under wine64, in a temporary wine prefix on a virtual display; the prefix goes afterwards.
# QUORVANE_WINDOWS_BUILD_DIR names the folder.
#   scripts/test-windows.sh [build|tests]
# `build` only configures and builds the folder, `tests` only runs the tests of a folder built
# before; without an argument it does both. scripts/test.sh builds it while the application's
# tests run and runs its tests after them.
set -euo pipefail
source "$(dirname "$0")/env.sh"
build=${QUORVANE_WINDOWS_BUILD_DIR:-$QUORVANE_ROOT/build-windows}
step=${1:-all}
case $step in
  all|build|tests) ;;
  *) echo "usage: scripts/test-windows.sh [build|tests]" >&2; exit 2 ;;
esac
if [ "$step" != tests ]; then
  cmake -S "$QUORVANE_ROOT/host/windows" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$QUORVANE_ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  cmake --build "$build"
fi
[ "$step" = build ] && exit 0

WINEPREFIX=$(mktemp -d -t quorvane-wine.XXXXXX)
export WINEPREFIX WINEDEBUG=-all
# No Mono or Gecko prompts: the tests need neither.
export WINEDLLOVERRIDES="mscoree=;mshtml="
cleanup() {
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
# One virtual display for the prefix's start and the tests, which create real (hidden) windows.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -e
  "$1" wineboot -i >/dev/null 2>&1
  cd "$2"
  ctest --output-on-failure --no-tests=error --timeout 150
' bash "$wine" "$build"
