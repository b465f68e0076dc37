#!/usr/bin/env bash
# Runs a Windows program under wine64 in the prefix named by WINEPREFIX, which must exist: the
# test suite never touches the user's own ~/.wine.
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
  echo "wine-run: set WINEPREFIX to a prepared prefix (scripts/test-windows.sh makes a temporary one)" >&2
  exit 2
fi
export WINEDEBUG=${WINEDEBUG:--all}
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
exec "$wine" "$@"
