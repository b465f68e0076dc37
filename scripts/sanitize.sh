#!/usr/bin/env bash
# Builds the AddressSanitizer + UndefinedBehaviorSanitizer folder (build-asan) and runs under them
# the tests that drive the real window: the journey and the navigation sweep (every test labelled
# `journey`), the root tests, and the work-order, finance and fleet screen tests; and the
# tachograph parser's tests with their seeded mutations of whole downloads. Any use after
# free, leak of the application's own memory or undefined behaviour stops its test with the
# backtrace (ASAN_OPTIONS and UBSAN_OPTIONS are set for each test, with the system libraries' own
# leaks suppressed by cmake/lsan-suppressions.txt).
# Extra arguments go to ctest (e.g. `-E finance`, `--repeat until-fail:3`).
# QUORVANE_SANITIZE_BUILD_DIR replaces the folder.
set -euo pipefail
source "$(dirname "$0")/env.sh"
export QUORVANE_BUILD_DIR=${QUORVANE_SANITIZE_BUILD_DIR:-$QUORVANE_ROOT/build-asan}
bash "$QUORVANE_ROOT/scripts/setup.sh"
quorvane_configure -DQUORVANE_SANITIZE=ON -DQUORVANE_BUILD_TESTS=ON

# Which tests: the labelled journey ones and the named screen suites, as the folder registers them.
screens='^(quorvane_root_tests|work_orders_(editor_screen|detail_panel|dispatch_ui|list_ui|ui|section|save_pdf)_tests|finance_(ui|editor_screen|note_pages)_tests|fleet_screens_tests|tachograph_(parser|ui)_tests)$'
cd "$QUORVANE_BUILD_DIR"
mapfile -t journey < <(ctest -N -L '^journey$' | sed -n 's/^ *Test *#[0-9]*: *//p')
mapfile -t named < <(ctest -N -R "$screens" | sed -n 's/^ *Test *#[0-9]*: *//p')
tests=("${journey[@]}" "${named[@]}")
if [ ${#tests[@]} -eq 0 ]; then
  echo "sanitize: no test to run" >&2
  exit 1
fi
# Each test is an executable of its name, or one shard of it (`<executable>.<shard>`); the local
# backend's server and the fakes serve them.
mapfile -t executables < <(printf '%s\n' "${tests[@]}" | sed 's/\.[0-9]*$//' | sort -u)
cmake --build "$QUORVANE_BUILD_DIR" --target "${executables[@]}" quorvane-backend quorvane-fakes quorvane_fonts
regex="^($(IFS='|'; echo "${tests[*]}"))\$"
ctest --output-on-failure --no-tests=error -j "${QUORVANE_SANITIZE_JOBS:-$(nproc)}" -R "$regex" "$@"
