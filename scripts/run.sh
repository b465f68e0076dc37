#!/usr/bin/env bash
# Installs what is missing, builds the application and the local backend, starts the backend
# (creating it on first run in $QUORVANE_BACKEND_DATA, by default build-run/backend-data) and runs
# the application on it, under a virtual display when there is none; stops the backend after.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$QUORVANE_ROOT/scripts/setup.sh"
quorvane_build_run_form

app="$QUORVANE_RUN_BUILD_DIR/host/quorvane"
# quorvane:// links (password reset) open this build when the desktop knows the scheme.
if command -v xdg-mime >/dev/null 2>&1; then
  applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
  mkdir -p "$applications"
  sed "s|^Exec=.*|Exec=$app %u|" "$QUORVANE_ROOT/assets/quorvane.desktop" >"$applications/quorvane.desktop"
  xdg-mime default quorvane.desktop x-scheme-handler/quorvane || true
fi
data_dir=${QUORVANE_BACKEND_DATA:-$QUORVANE_RUN_BUILD_DIR/backend-data}
# The backend and the fakes listen on ports the system gives free, unless QUORVANE_BACKEND_PORT or
# QUORVANE_FAKES_PORT names one, so that runs from several checkouts at once do not collide. The
# stored session is kept by host, not port, and the helper scripts read the port from the data
# folder's client.env. Both ports are asked for at once, so that the two differ.
read -r free_backend_port free_fakes_port < <(python3 -c '
import socket
held = [socket.socket() for _ in range(2)]
for s in held:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))')
export QUORVANE_BACKEND_PORT=${QUORVANE_BACKEND_PORT:-$free_backend_port}
export QUORVANE_FAKES_PORT=${QUORVANE_FAKES_PORT:-$free_fakes_port}
echo "local backend on port $QUORVANE_BACKEND_PORT, fake outside services on port $QUORVANE_FAKES_PORT"
# The outside services (VIES, place search, map tiles, ...) are local fakes on 127.0.0.1, started
# beside the backend; with-fakes.sh exports the settings that point the application at them.
with_backend=("$QUORVANE_ROOT/testing/fakes/with-fakes.sh" "$QUORVANE_RUN_BUILD_DIR/testing/fakes/quorvane-fakes"
              "$data_dir/fakes"
              "$QUORVANE_ROOT/backend/scripts/with-backend.sh" "$QUORVANE_RUN_BUILD_DIR/backend/server/quorvane-backend"
              "$data_dir")
# QUORVANE_ADVANCES_COMPANY_ID (a company's id) shows that company the Advances entry; once the
# backend listens, the same setting turns the company's advances on there too (scripts/advances.sh).
app_command=("$app" "$@")
if [ -n "${QUORVANE_ADVANCES_COMPANY_ID:-}" ]; then
  app_command=(bash -c 'bash "$0" "$QUORVANE_ADVANCES_COMPANY_ID" || true; exec "$@"'
               "$QUORVANE_ROOT/scripts/advances.sh" "$app" "$@")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec "${with_backend[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" \
    bash -c 'echo "no display here: the application runs on the virtual display $DISPLAY (see README.md); Ctrl+C stops it and the backend"; exec "$0" "$@"' \
    "${app_command[@]}"
fi
exec "${with_backend[@]}" "${app_command[@]}"
