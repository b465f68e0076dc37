#!/bin/sh
# own-display.sh [--work-area X,Y,W,H] GEOMETRY COMMAND...: runs COMMAND on a display server of its
# own, an Xvfb with one screen of GEOMETRY (1920x1080x24), and ends the server with it; COMMAND's
# status is the script's. With --work-area the screen's free area is X,Y,W,H, the rest of it taken
# as a desktop's taskbar takes it (the root window's _NET_WORKAREA, which Qt reads as the screen's
# available geometry).
# The server picks a free display number itself and writes it once it accepts connections
# (-displayfd), so that tests started side by side never take the same one: xvfb-run -a looks for a
# free number and starts the server in two steps, and two runs that look at once both pick it.
set -eu
work_area=
if [ "$1" = --work-area ]; then
  work_area=$2
  shift 2
fi
geometry=$1
shift
folder=$(mktemp -d "${TMPDIR:-/tmp}/own-display.XXXXXX")
mkfifo "$folder/number"
# A server keeps the root window's properties only while a client is connected, unless it never
# resets: the work area's setter leaves before COMMAND connects.
keep=
if [ -n "$work_area" ]; then
  keep=-noreset
fi
Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp $keep 3>"$folder/number" >"$folder/log" 2>&1 &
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
if [ -n "$work_area" ]; then
  # xprop returns once the server has the property.
  xprop -root -f _NET_WORKAREA 32cccc -set _NET_WORKAREA "$work_area"
fi
status=0
"$@" || status=$?
exit "$status"
