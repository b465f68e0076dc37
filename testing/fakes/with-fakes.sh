#!/usr/bin/env bash
# Runs a command with the fake outside services up:
#   with-fakes.sh <quorvane-fakes binary> <folder> <command> [arguments...]
# Starts quorvane-fakes (HTTPS on 127.0.0.1, QUORVANE_FAKES_PORT or 54330), exports the settings
# that point the application's clients at it (QUORVANE_VIES_HOST, QUORVANE_VIES_ROOT_PEM,
# QUORVANE_PLACES_HOST, QUORVANE_PLACES_KEY, QUORVANE_TILE_HOST, QUORVANE_REFDATA_URL,
# QUORVANE_GOOGLE_HOST, QUORVANE_RANGEGPS_HOST, QUORVANE_ADVANCEGPS_HOST,
# QUORVANE_EUROWAG_HOST (read by the local backend's relay), QUORVANE_GEMINI_HOST, QUORVANE_GEMINI_KEY,
# QUORVANE_GEMINI_ROOT_PEM, GMAIL_DESKTOP_CLIENT_ID, GMAIL_DESKTOP_CLIENT_SECRET), runs
# the command and stops the fakes afterwards.
set -euo pipefail

fakes=$1
dir=$2
shift 2

mkdir -p "$dir"
env_file="$dir/fakes.env"
rm -f "$env_file"
"$fakes" --port "${QUORVANE_FAKES_PORT:-54330}" --env-file "$env_file" >>"$dir/fakes.log" 2>&1 &
fakes_pid=$!

stop_fakes() {
  if kill -0 "$fakes_pid" 2>/dev/null; then
    kill -TERM "$fakes_pid" 2>/dev/null || true
    wait "$fakes_pid" 2>/dev/null || true
  fi
}
trap stop_fakes EXIT
trap 'exit 130' INT TERM

for _ in $(seq 1 100); do
  [ -s "$env_file" ] && break
  if ! kill -0 "$fakes_pid" 2>/dev/null; then
    echo "the fake services did not start; see $dir/fakes.log:" >&2
    tail -n 20 "$dir/fakes.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$env_file" ]; then
  echo "the fake services did not start in time; see $dir/fakes.log" >&2
  exit 1
fi

set -a
# shellcheck disable=SC1090
source "$env_file"
set +a
# Invoices and work orders are read by the hosted model's fake; QUORVANE_DOCUMENT_EXTRACTION=fake
# asks for the application's in-process stand-in instead.
echo "fake outside services at $QUORVANE_VIES_HOST"
"$@"
