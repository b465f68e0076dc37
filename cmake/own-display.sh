#!/bin/sh
# own-display.sh GEOMETRY COMMAND...: runs COMMAND on a display server of its own, an Xvfb with one
# screen of GEOMETRY (1920x1080x24), and ends the server with it; COMMAND's status is the script's.
# The server picks a free display number itself and writes it once it accepts connections
# (-displayfd), so that tests started side by side never take the same one: xvfb-run -a looks for a
# free number and starts the server in two steps, and two runs that look at once both pick it.
set -eu
geometry=$1
shift
folder=$(mktemp -d "${TMPDIR:-/tmp}/own-display.XXXXXX")
mkfifo "$folder/number"
Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp 3>"$folder/number" >"$folder/log" 2>&1 &
server=$!
stop() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$folder"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
number=
read -r number <"$folder/number" || true
if [ -z "$number" ]; then
  echo "own-display.sh: Xvfb did not start:" >&2
  cat "$folder/log" >&2
  exit 1
fi
export DISPLAY=":$number"
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit "$status"
