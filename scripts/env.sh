# Shared by the run and test commands: where the build goes and how ccache is set up so that a
# fresh clone in another folder still hits the cache.
QUORVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QUORVANE_ROOT
export QUORVANE_BUILD_DIR=${QUORVANE_BUILD_DIR:-$QUORVANE_ROOT/build}
export CCACHE_BASEDIR=$QUORVANE_ROOT
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}

# Configures the one build folder that both commands use. Quiet when it works; on failure every
# line cmake printed is shown, since its errors and the reasons behind them go to both streams.
quorvane_configure() {
  local output
  if ! output=$(cmake -S "$QUORVANE_ROOT" -B "$QUORVANE_BUILD_DIR" -G Ninja "$@" 2>&1); then
    printf '%s\n' "$output" >&2
    echo "configure failed (build folder $QUORVANE_BUILD_DIR)" >&2
    return 1
  fi
}
