#!/usr/bin/env bash
# Runs a command with the local backend up:
#   with-backend.sh <quorvane-backend binary> <data folder> <command> [arguments...]
# Starts quorvane-backend on the data folder (creating the cluster and keys on first run),
# exports QUORVANE_BACKEND_URL and QUORVANE_ANON_KEY for the command, runs it, and stops the
# backend (and with it PostgreSQL) afterwards. QUORVANE_BACKEND_PORT overrides the port (54321;
# scripts/run.sh hands a free one).
set -euo pipefail

backend=$1
data_dir=$2
shift 2

mkdir -p "$data_dir"
rm -f "$data_dir/client.env"
log="$data_dir/backend.log"
# The run command is for development: the test hooks (outbox, clock, users) are part of it.
"$backend" --data-dir "$data_dir" --port "${QUORVANE_BACKEND_PORT:-54321}" --test-hooks >>"$log" 2>&1 &
backend_pid=$!

stop_backend() {
  if kill -0 "$backend_pid" 2>/dev/null; then
    kill -TERM "$backend_pid" 2>/dev/null || true
    wait "$backend_pid" 2>/dev/null || true
  fi
}
trap stop_backend EXIT
trap 'exit 130' INT TERM

# client.env appears once the server listens (the first run also creates the cluster).
for _ in $(seq 1 1200); do
  [ -s "$data_dir/client.env" ] && break
  if ! kill -0 "$backend_pid" 2>/dev/null; then
    echo "the local backend did not start; see $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$data_dir/client.env" ]; then
  echo "the local backend did not start in time; see $log" >&2
  exit 1
fi

set -a
# shellcheck disable=SC1091
source "$data_dir/client.env"
set +a
echo "local backend at $QUORVANE_BACKEND_URL (data in $data_dir)"
"$@"
