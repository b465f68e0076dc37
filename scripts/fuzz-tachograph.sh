#!/usr/bin/env bash
# Fuzzes the tachograph download parser with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang and libclang-rt-14-dev, installed by scripts/setup.sh).
#
#   scripts/fuzz-tachograph.sh [seconds]      # default 60; the corpus stays in build-fuzz/corpus
#
# The parser and what it needs of the records are compiled on their own with clang; the rest of
# the application is not involved.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${QUORVANE_FUZZ_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
mkdir -p "$out/corpus"
qt_flags="$(pkg-config --cflags Qt6Core)"
qt_libs="$(pkg-config --libs Qt6Core)"
# shellcheck disable=SC2086
clang++ -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/app" $qt_flags \
  "$root/app/tachograph/tests/fuzz/DddParserFuzz.cpp" \
  "$root/app/tachograph/parse/CardDownload.cpp" \
  "$root/app/tachograph/parse/DddParser.cpp" \
  "$root/app/tachograph/parse/TachoNations.cpp" \
  "$root/app/tachograph/parse/VehicleUnitDownload.cpp" \
  "$root/app/tachograph/api/TachoFileModel.cpp" \
  "$root/app/core/runtime/Instant.cpp" \
  $qt_libs -o "$out/tachograph_parser_fuzz"
"$out/tachograph_parser_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 "$out/corpus"
