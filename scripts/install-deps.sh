#!/usr/bin/env bash
# Installs the Debian 12 packages Tillwick needs to build and run it;
# with --test, also those its tests, benchmarks and packaging need.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

case "${1:-}" in
  "") with_tests=0 ;;
  --test) with_tests=1 ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

# Building and running both programs.
PACKAGES=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev
  qt6-qpa-plugins qt6-translations-l10n
  libsqlite3-dev libsqlitecpp-dev
  libsodium-dev libzip-dev zlib1g-dev
  # Bank statements: OFX and QFX (libofx, with its DTD files), CSV.
  libofx-dev libcsv-dev
  # The one font of every printed page (the package depends on it).
  fonts-dejavu-core
)

# Testing only (make test): unit tests, benchmarks, screenshots under xvfb.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-apps imagemagick python3 python3-xlrd
  # The data file as another program sees it (held, free, read back).
  sqlite3
  # Printed reports are checked as text read back from their PDF; with
  # Ghostscript's fonts present, as on most desktops, they must not change.
  poppler-utils fonts-urw-base35
  # The man page is checked as man reads it.
  man-db
  # Installing and packaging, and their tests: desktop entry, AppStream data,
  # file type (xdg-mime answers through File::MimeInfo), the Debian package.
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
  dpkg-dev file binutils
  # The QIF parser's fuzz test: clang with libFuzzer and the sanitizer runtimes.
  clang libclang-rt-14-dev
  # make format and the check make test runs first.
  clang-format
  # The screen reader's road: the accessibility bus on a private D-Bus
  # session, a reader in Python, keys sent to the X server.
  at-spi2-core python3-pyatspi dbus xdotool
  # The accessibility test turns Qt's platform accessibility on (qpa header).
  qt6-base-private-dev
)
if [ "$with_tests" -eq 1 ]; then PACKAGES+=("${TEST_PACKAGES[@]}"); fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
