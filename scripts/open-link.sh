#!/usr/bin/env bash
# Opens the newest link that the local backend "e-mailed" (its outbox) to an address, as a click in
# a mail client would:
#   scripts/open-link.sh <address> [signup|recovery]
# Without a kind the newest message of either kind is taken. A confirmation link confirms the
# address; a recovery link leads to a quorvane:// address, which goes to the running application
# (started with scripts/run.sh) through the desktop's handler, registered here when it is missing,
# or straight through the application's own hand-off when there is no desktop.
set -euo pipefail
source "$(dirname "$0")/env.sh"

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 <address> [signup|recovery]" >&2
  exit 2
fi
to=$1
kind=${2:-}
data="${QUORVANE_BACKEND_DATA:-$QUORVANE_RUN_BUILD_DIR/backend-data}"
app="$QUORVANE_RUN_BUILD_DIR/host/quorvane"
if [ ! -s "$data/client.env" ] || [ ! -s "$data/config.json" ]; then
  echo "no local backend data in $data: start the application with scripts/run.sh first" >&2
  exit 1
fi
# shellcheck disable=SC1091
source "$data/client.env"
key=$(jq -r .service_key "$data/config.json")

messages=$(curl -fsS -H "apikey: $key" -H "Authorization: Bearer $key" --get --data-urlencode "to=$to" \
  "$QUORVANE_BACKEND_URL/_standin/outbox") || {
  echo "the local backend at $QUORVANE_BACKEND_URL did not answer: is scripts/run.sh running?" >&2
  exit 1
}
link=$(jq -r --arg kind "$kind" \
  '[.messages[] | select(($kind == "" or .kind == $kind) and (.links | length > 0))] | last | .links[0] // empty' \
  <<<"$messages")
if [ -z "$link" ]; then
  echo "no ${kind:-confirmation or recovery} message to $to in the outbox" >&2
  exit 1
fi

# The backend answers the e-mailed link with a redirect; that is where a browser would go next.
target=$(curl -sS -o /dev/null -w '%{redirect_url}' "$link")
case "$target" in
  quorvane://*) ;;
  *)
    echo "opened $link${target:+ (the backend sends the browser on to $target)}"
    exit 0
    ;;
esac

if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } && command -v xdg-open >/dev/null 2>&1; then
  if [ -z "$(xdg-mime query default x-scheme-handler/quorvane 2>/dev/null)" ]; then
    applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
    mkdir -p "$applications"
    sed "s|^Exec=.*|Exec=$app %u|" "$QUORVANE_ROOT/assets/quorvane.desktop" >"$applications/quorvane.desktop"
    xdg-mime default quorvane.desktop x-scheme-handler/quorvane
  fi
  xdg-open "$target"
else
  # A second start with the link hands it to the running application and exits; it needs no
  # display of its own. The running application holds a lock on its file in the runtime folder.
  running=false
  for lock in "${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -un)}"/quorvane-*.lock; do
    [ -e "$lock" ] && ! flock -n "$lock" true && running=true
  done
  if [ "$running" != true ]; then
    echo "the application is not running: start it with scripts/run.sh, then open the link again" >&2
    exit 1
  fi
  QT_QPA_PLATFORM=offscreen "$app" "$target"
fi
echo "handed $target to the application"
