#!/usr/bin/env bash
# Measures the start-up time: from process start to the first paint of the sign-in screen, with the
# local backend running on a free port, over N runs (10 by default) on one virtual display. Each
# run times a bare Qt Widgets window first, then the application of each form that is built: the
# test build ($QUORVANE_BUILD_DIR, the project's libraries shared) and the run build
# ($QUORVANE_RUN_BUILD_DIR, what scripts/run.sh starts: the libraries linked in). Each start waits
# a moment after the one before: a program that has just ended still keeps the display server busy
# with its windows for some milliseconds, which the next start would otherwise pay for. Prints each
# run and the medians; fails when a form does not paint its sign-in screen within 60 s.
#   host/measure-startup.sh [runs]
set -euo pipefail
source "$(dirname "$0")/../scripts/env.sh"
runs=${1:-10}
forms=()
for dir in "$QUORVANE_BUILD_DIR" "$QUORVANE_RUN_BUILD_DIR"; do
  [ -x "$dir/host/quorvane" ] && forms+=("$dir")
done
if [ ${#forms[@]} -eq 0 ]; then
  echo "measure-startup: no built application in $QUORVANE_BUILD_DIR or $QUORVANE_RUN_BUILD_DIR" >&2
  exit 1
fi
cmake --build "${forms[0]}" --target quorvane-bare-window >/dev/null
bare="${forms[0]}/host/quorvane-bare-window"
backend="${forms[0]}/backend/server/quorvane-backend"
# The backend's data stays for the next measurement (its first start creates the cluster); the
# application's settings go after each.
data="${forms[0]}/startup-measure"
mkdir -p "$data"
trap 'rm -rf "$data/config"' EXIT
if [ -z "${QUORVANE_BACKEND_PORT:-}" ]; then
  QUORVANE_BACKEND_PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  export QUORVANE_BACKEND_PORT
fi
inner=$(cat <<'INNER'
set -euo pipefail
# Milliseconds from the process's start to the first paint its probe prints.
first_paint() {
  local start line
  sleep 0.1
  start=$(date +%s%3N)
  line=$(QUORVANE_STARTUP_PROBE=1 XDG_CONFIG_HOME="$CONFIG" timeout 60 "$1" 2>/dev/null | grep startup-first-paint-ms)
  echo $(($(echo "$line" | awk '{print $4}') - start)) "$(echo "$line" | awk '{print $2}')"
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
read -r -a forms <<<"$FORMS"
declare -A results
for i in $(seq 1 "$RUNS"); do
  read -r total main < <(first_paint "$BARE")
  results[bare]+="$total "
  line="run $i: bare window $total ms"
  for f in "${!forms[@]}"; do
    read -r total main < <(first_paint "${forms[$f]}/host/quorvane")
    results[$f]+="$total "
    line+=", $(basename "${forms[$f]}") $total ms (from main: $main ms)"
  done
  echo "$line"
done
bare_median=$(tr ' ' '\n' <<<"${results[bare]}" | grep . | median)
echo "median: bare window $bare_median ms"
for f in "${!forms[@]}"; do
  m=$(tr ' ' '\n' <<<"${results[$f]}" | grep . | median)
  echo "median: $(basename "${forms[$f]}") $m ms ($(awk -v a="$m" -v b="$bare_median" 'BEGIN {printf "%.2f", a / b}')x the bare window)"
done
INNER
)
export RUNS=$runs BARE=$bare CONFIG=$data/config FORMS="${forms[*]}"
"$QUORVANE_ROOT/backend/scripts/with-backend.sh" "$backend" "$data/backend" \
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "$inner"
