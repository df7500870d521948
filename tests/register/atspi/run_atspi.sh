#!/usr/bin/env bash
# The screen reader's road, end to end: Tillwick under Xvfb on a private
# D-Bus session with the accessibility bus always on; a small reader
# (atspi_entry.py, pyatspi) finds the Amount box, the register and
# File > Import by role and name, enters a transaction by keyboard alone, and
# the stored row is read back from the data file.
# Usage: run_atspi.sh BIN_DIR. Exits 77 (skipped) only when the packages the
# test needs are missing; make test installs them, so there it always runs.
set -euo pipefail
bin=${1:?usage: run_atspi.sh BIN_DIR}
here=$(cd "$(dirname "$0")" && pwd)

# The system's Python, which the Debian packages extend (not a user's own).
py=/usr/bin/python3
[ -x "$py" ] || py=python3
missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb)
command -v dbus-run-session >/dev/null || missing+=(dbus)
command -v xdotool >/dev/null || missing+=(xdotool)
[ -x /usr/libexec/at-spi-bus-launcher ] || missing+=(at-spi2-core)
"$py" -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi)
if [ ${#missing[@]} -gt 0 ]; then
  echo "skipped: the accessibility test needs the packages ${missing[*]} (scripts/install-deps.sh --test)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/config" "$work/home/data" "$work/run" "$work/tmp"
chmod 700 "$work/run"
cp "$bin/tillbase.data" "$work/book.tillwick"
chmod u+w "$work/book.tillwick"

# A clean environment: the user's folders are the test's own; Qt talks to the
# accessibility bus whatever the desktop says.
env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
  XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
  XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" LANG=C.UTF-8 \
  QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0 \
  TILLWICK_TEST=1 TILLWICK_TIME_SCALE=0.05 ${ATSPI_DUMP:+ATSPI_DUMP=1} \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  dbus-run-session -- "$py" "$here/atspi_entry.py" "$bin/tillwick" "$work/book.tillwick"
