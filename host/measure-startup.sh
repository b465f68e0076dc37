#!/usr/bin/env bash
# Measures the start-up time: from process start to the first paint of the sign-in screen, with the
# local backend running, over N runs (10 by default) on one virtual display; prints each run and
# the median. Uses the build in $QUORVANE_BUILD_DIR (build by default).
#   host/measure-startup.sh [runs]
set -euo pipefail
source "$(dirname "$0")/../scripts/env.sh"
runs=${1:-10}
app="$QUORVANE_BUILD_DIR/host/quorvane"
data="$QUORVANE_BUILD_DIR/startup-measure"
mkdir -p "$data"
trap 'rm -rf "$data/config"' EXIT
inner=$(cat <<'INNER'
set -euo pipefail
results=()
for i in $(seq 1 "$RUNS"); do
  start=$(date +%s%3N)
  line=$(QUORVANE_STARTUP_PROBE=1 XDG_CONFIG_HOME="$CONFIG" "$APP" 2>/dev/null | grep startup-first-paint-ms)
  painted=$(echo "$line" | awk '{print $4}')
  results+=($((painted - start)))
  echo "run $i: $((painted - start)) ms (from main: $(echo "$line" | awk '{print $2}') ms)"
done
printf '%s\n' "${results[@]}" | sort -n | awk '{a[NR]=$1} END {m = (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; print "median: " m " ms"}'
INNER
)
export RUNS=$runs APP=$app CONFIG=$data/config
"$QUORVANE_ROOT/backend/scripts/with-backend.sh" "$QUORVANE_BUILD_DIR/backend/server/quorvane-backend" "$data/backend" \
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "$inner"
