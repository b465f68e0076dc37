# Shared by the run and test commands: where the build goes and how ccache is set up so that a
# fresh clone in another folder still hits the cache.
QUORVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QUORVANE_ROOT
export QUORVANE_BUILD_DIR=${QUORVANE_BUILD_DIR:-$QUORVANE_ROOT/build}
# The run command's folder: the application as a user gets it, the project's libraries linked in
# (the test build keeps them shared, for fast relinks).
export QUORVANE_RUN_BUILD_DIR=${QUORVANE_RUN_BUILD_DIR:-$QUORVANE_ROOT/build-run}
export CCACHE_BASEDIR=$QUORVANE_ROOT
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Each file's hash kept by inode and times (the precompiled headers are hashed once, not per compile).
export CCACHE_INODECACHE=${CCACHE_INODECACHE:-true}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}

# Configures the build folder $QUORVANE_BUILD_DIR. Quiet when it works; on failure every line cmake
# printed is shown, since its errors and the reasons behind them go to both streams.
quorvane_configure() {
  local output
  if ! output=$(cmake -S "$QUORVANE_ROOT" -B "$QUORVANE_BUILD_DIR" -G Ninja "$@" 2>&1); then
    printf '%s\n' "$output" >&2
    echo "configure failed (build folder $QUORVANE_BUILD_DIR)" >&2
    return 1
  fi
}

# Configures and builds the run command's folder: the application and the servers it runs beside,
# the project's libraries linked statically into the one executable, which starts faster than the
# shared form (fewer libraries for the loader to map and bind). Its compiles are the test build's
# very commands, so the compiler cache serves both.
quorvane_build_run_form() {
  QUORVANE_BUILD_DIR=$QUORVANE_RUN_BUILD_DIR quorvane_configure -DQUORVANE_SHARED_LIBS=OFF
  cmake --build "$QUORVANE_RUN_BUILD_DIR" --target quorvane quorvane-backend quorvane-fakes "$@"
}
