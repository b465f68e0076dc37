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
# The outside services (VIES, place search, map tiles, ...) are local fakes on 127.0.0.1, started
# beside the backend; with-fakes.sh exports the settings that point the application at them.
with_backend=("$QUORVANE_ROOT/testing/fakes/with-fakes.sh" "$QUORVANE_RUN_BUILD_DIR/testing/fakes/quorvane-fakes"
              "$data_dir/fakes"
              "$QUORVANE_ROOT/backend/scripts/with-backend.sh" "$QUORVANE_RUN_BUILD_DIR/backend/server/quorvane-backend"
              "$data_dir")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec "${with_backend[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" \
    bash -c 'echo "no display here: the application runs on the virtual display $DISPLAY (see README.md); Ctrl+C stops it and the backend"; exec "$0" "$@"' \
    "$app" "$@"
fi
exec "${with_backend[@]}" "$app" "$@"
