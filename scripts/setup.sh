#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quorvane needs.
# Idempotent: packages already present are left alone. Runs as root, or through sudo.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git lld python3
  # scripts/check-unreached.py: the declarations of the product's headers
  universal-ctags
  # Qt 6 and friends
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-websockets-dev qt6-pdf-dev qt6-svg-dev
  # the finance dashboard's charts (Qt Charts wants Qt's OpenGL module to configure)
  qt6-charts-dev libqt6opengl6-dev
  # Qt's own texts (file dialogs, standard buttons, context menus) in Bulgarian
  qt6-translations-l10n
  qcoro-qt6-dev qtkeychain-qt6-dev libgl-dev
  # fontconfig is started before the application object, while it is made; the window's first
  # requests go to the X server at once
  libfontconfig-dev libxcb1-dev
  # libraries
  nlohmann-json3-dev libsimdjson-dev libssl-dev libpq-dev libsodium-dev zlib1g-dev
  libxlsxwriter-dev libqpdf-dev qt6-image-formats-plugins
  # the document scanner: page detection and warps, HEIC photos (heif-enc makes the tests' photos) and PNG
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev libheif-dev libheif-examples libpng-dev
  # the text layer of PDFs with the boxes of its words
  libpoppler-qt6-dev
  # crash reports: the stack's frames as files and lines, at the start after a crash (the run form
  # links libdw's archive, and with it bzip2's)
  libdw-dev libbz2-dev
  # pasted HTML tables of the order imports
  libgumbo-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # scripts/fuzz-tachograph.sh: clang's libFuzzer and sanitizers
  clang libclang-rt-14-dev
  # local backend
  postgresql-15
  # PDF tests: the rendered documents as text and pictures
  poppler-utils
  qpdf
  # virtual display for running the window headless (xprop gives a display of cmake/own-display.sh
  # the free area a taskbar leaves)
  xvfb xauth x11-utils
  # the vehicle inspector's OpenGL path under Xvfb (Mesa's software rasteriser)
  libgl1-mesa-dri
  # a private session bus per test of the desktop notifications (dbus-run-session)
  dbus-daemon
  # the Win32 layer of the Windows host: cross compiler, resource compiler (windres) and wine64 for its tests
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
  # scripts/open-link.sh: the local outbox's links
  curl jq
  # fonts and icons shipped with the application
  fonts-inter fonts-noto-core fonts-material-design-icons-iconfont
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
