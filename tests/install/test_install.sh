#!/usr/bin/env bash
# Installing Tillwick. Usage: test_install.sh layout|program|package BUILD_DIR SOURCE_DIR
#   layout   cmake --install with DESTDIR: the files and nothing else, the desktop
#            entry, AppStream data, icons and the file type as desktop tools see them
#   program  the installed tillwick run with HOME and XDG folders of its own: its
#            files go to the user's folders, none to the prefix, and a second start
#            hands its file to the first
#   package  the Debian package: name, file list, dependencies
set -euo pipefail
part=$1 build=$(cd "$2" && pwd) src=$(cd "$3" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
work=$(mktemp -d "${TMPDIR:-/tmp}/tw-install.XXXXXX")
first_pid=
cleanup() {
  if [ -n "$first_pid" ]; then kill "$first_pid" 2>/dev/null || true; wait "$first_pid" 2>/dev/null || true; fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

passed=0 failed=0
ok() { echo "ok: $1"; passed=$((passed + 1)); }
bad() { echo "FAIL: $1" >&2; failed=$((failed + 1)); }
check() { local what=$1; shift; if "$@"; then ok "$what"; else bad "$what"; fi; }
finish() { echo "$passed passed, $failed failed"; [ "$failed" -eq 0 ]; }
# Waits until the process $1 writes a line matching $3 to the file $2, or ends
# (a loaded machine may be slow: the limit is only a guard against a hang).
wait_line() {
  local t=6000
  until grep -q -- "$3" "$2" 2>/dev/null; do
    kill -0 "$1" 2>/dev/null || { grep -q -- "$3" "$2" 2>/dev/null; return; }
    t=$((t - 1)); [ $t -gt 0 ] || return 1
    sleep 0.1
  done
}

# What an install holds, relative to the prefix.
expected_files() {
  cat <<LIST
bin/tillwick
libexec/tillwick/Marrowby
libexec/tillwick/tillwick-ofxcheck
share/applications/tillwick.desktop
share/icons/hicolor/128x128/apps/tillwick.png
share/icons/hicolor/16x16/apps/tillwick.png
share/icons/hicolor/22x22/apps/tillwick.png
share/icons/hicolor/24x24/apps/tillwick.png
share/icons/hicolor/256x256/apps/tillwick.png
share/icons/hicolor/32x32/apps/tillwick.png
share/icons/hicolor/48x48/apps/tillwick.png
share/icons/hicolor/512x512/apps/tillwick.png
share/icons/hicolor/64x64/apps/tillwick.png
share/doc/tillwick/copyright
share/icons/hicolor/scalable/apps/tillwick.svg
share/man/man1/tillwick.1.gz
share/metainfo/example.tillwick.Tillwick.metainfo.xml
share/mime/packages/tillwick.xml
LIST
  (cd "$src/help" && ls | sed 's|^|share/tillwick/help/|')
  printf '%s\n' share/tillwick/marrowby.ini share/tillwick/tillbase.data share/tillwick/version.txt
}

install_into() { DESTDIR="$1" cmake --install "$build" --prefix /usr > "$work/install.log"; }
files_under() { (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort; }

# A shell whose HOME and XDG folders lie in $work/home.
user_env() {
  env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
    XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
    XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" LANG=C.UTF-8 "$@"
}
mkdir -p "$work/home" "$work/run" "$work/tmp"
chmod 700 "$work/run"

# sqlite3 cannot read a file while Tillwick holds it.
held() { ! sqlite3 "$1" 'SELECT count(*) FROM sqlite_master' > /dev/null 2>&1; }
free() { sqlite3 "$1" 'SELECT count(*) FROM sqlite_master' > /dev/null 2>&1; }

case $part in
layout)
  dest=$work/dest
  install_into "$dest"
  expected_files | LC_ALL=C sort > "$work/expected"
  files_under "$dest/usr" > "$work/installed"
  check "the install holds exactly the expected files" diff -u "$work/expected" "$work/installed"
  check "programs are executable" test -x "$dest/usr/bin/tillwick" -a -x "$dest/usr/libexec/tillwick/Marrowby" \
    -a -x "$dest/usr/libexec/tillwick/tillwick-ofxcheck"
  check "the OFX checker program runs and ends at the end of its input" \
    bash -c "'$dest/usr/libexec/tillwick/tillwick-ofxcheck' < /dev/null"
  check "the template is not executable" test ! -x "$dest/usr/share/tillwick/tillbase.data"
  check "version.txt names this version" grep -qx "Tillwick=$version" "$dest/usr/share/tillwick/version.txt"

  out=$(desktop-file-validate "$dest/usr/share/applications/tillwick.desktop" 2>&1) && rc=0 || rc=$?
  check "desktop-file-validate passes without a remark" test "$rc" -eq 0 -a -z "$out"
  [ -z "$out" ] || echo "$out"
  check "appstreamcli validate --no-net passes" \
    appstreamcli validate --no-net "$dest/usr/share/metainfo/example.tillwick.Tillwick.metainfo.xml"
  check "the metainfo names this version" \
    grep -q "<release version=\"$version\"" "$dest/usr/share/metainfo/example.tillwick.Tillwick.metainfo.xml"
  shot=$src/packaging/screenshots/main-window.png
  size=$(sed -n 's/.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)".*/\1 x \2/p' \
    "$dest/usr/share/metainfo/example.tillwick.Tillwick.metainfo.xml")
  check "the screenshot exists with the size the metainfo gives ($size)" \
    bash -c "file '$shot' | grep -q 'PNG image data, ${size},'"

  for s in 16 22 24 32 48 64 128 256 512; do
    check "icon ${s}x${s} is a ${s} x ${s} PNG" \
      bash -c "file '$dest/usr/share/icons/hicolor/${s}x${s}/apps/tillwick.png' | grep -q 'PNG image data, $s x $s,'"
  done
  check "the scalable icon is SVG" bash -c "file '$dest/usr/share/icons/hicolor/scalable/apps/tillwick.svg' | grep -q 'SVG'"

  # The file type, after update-mime-database into the temporary prefix.
  update-mime-database "$dest/usr/share/mime"
  update-desktop-database "$dest/usr/share/applications"
  mkdir -p "$work/files"
  cp "$dest/usr/share/tillwick/tillbase.data" "$work/files/home budget.tillwick"
  # Renamed data files: Tillwick's application_id in the SQLite header tells them.
  cp "$dest/usr/share/tillwick/tillbase.data" "$work/files/noextension"
  cp "$dest/usr/share/tillwick/tillbase.data" "$work/files/renamed.db"
  cp "$dest/usr/share/tillwick/tillbase.data" "$work/files/renamed.sqlite3"
  # Other SQLite files, also one whose application_id differs.
  sqlite3 "$work/files/other.sqlite3" 'CREATE TABLE t(x)'
  sqlite3 "$work/files/other.db" 'PRAGMA application_id=1; CREATE TABLE t(x)'
  cp "$work/files/other.sqlite3" "$work/files/other-noextension"
  printf 'plain text\n' > "$work/files/notes.txt"
  query() { user_env XDG_DATA_DIRS="$dest/usr/share:/usr/share" xdg-mime query filetype "$1"; }
  for f in "home budget.tillwick" noextension renamed.db renamed.sqlite3; do
    check "xdg-mime: the data file $f is application/x-tillwick" \
      test "$(query "$work/files/$f")" = application/x-tillwick
  done
  for f in other.sqlite3 other.db other-noextension; do
    check "xdg-mime: the SQLite file $f keeps application/vnd.sqlite3" \
      test "$(query "$work/files/$f")" = application/vnd.sqlite3
  done
  check "xdg-mime: a text file is text/plain" test "$(query "$work/files/notes.txt")" = text/plain
  check "the type is a kind of SQLite database" \
    grep -qx "application/x-tillwick application/vnd.sqlite3" "$dest/usr/share/mime/subclasses"
  check "the desktop entry opens the type" \
    grep -q "^application/x-tillwick=tillwick.desktop;" "$dest/usr/share/applications/mimeinfo.cache"

  # The manual page: gzipped, well-formed, naming this version.
  page=$dest/usr/share/man/man1/tillwick.1.gz
  check "the manual page is gzipped" gzip -t "$page"
  check "the manual page names the program (lexgrog)" \
    bash -c "lexgrog '$page' | grep -q '\"tillwick - '"
  out=$(zcat "$page" | groff -man -ww -z 2>&1) && rc=0 || rc=$?
  check "groff reads the manual page without a warning" test "$rc" -eq 0 -a -z "$out"
  [ -z "$out" ] || echo "$out"
  check "the manual page names this version" bash -c "zcat '$page' | grep -q 'Tillwick $version'"
  # The copyright file in the Debian format: a header, a Files paragraph for
  # everything, and the text of every license it names.
  copyright=$dest/usr/share/doc/tillwick/copyright
  check "the copyright file is in the Debian format" \
    grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$copyright"
  check "the copyright file covers every file" grep -qx "Files: \*" "$copyright"
  check "every license named in the copyright file has its text" bash -c "
    for l in \$(sed -n 's/^License: *//p' '$copyright' | sort -u); do
      awk -v l=\"\$l\" '\$0 == \"License: \" l {inl=1; next} inl && /^ / {found=1} {inl=0} END {exit !found}' '$copyright' || exit 1
    done"
  ;;

program)
  dest=$work/dest
  install_into "$dest"
  tw=$dest/usr/bin/tillwick
  snapshot() { (cd "$dest" && find . -printf '%p %s %T@ %m\n' | LC_ALL=C sort); }
  snapshot > "$work/before"
  mkdir -p "$work/books"
  for b in a b; do
    cp "$dest/usr/share/tillwick/tillbase.data" "$work/books/$b.tillwick"
    chmod u+w "$work/books/$b.tillwick"
  done
  run() { user_env QT_QPA_PLATFORM=offscreen TILLWICK_TEST=1 TILLWICK_TIME_SCALE=0.01 "$@"; }

  out=$(run "$tw" --version)
  check "--version answers" test "$out" = "tillwick $version"
  out=$(env -u DISPLAY QT_QPA_PLATFORM=xcb "$tw" --help)
  check "--help answers without a display" grep -q "Usage: .*tillwick \[options\] \[FILE\]" <<< "$out"
  # --help and the manual page list the same options and arguments.
  awk -F'  +' '/^ +-/ {print $2}' <<< "$out" | tr ',' '\n' | tr -d ' ' | grep . | LC_ALL=C sort > "$work/help.options"
  sed -n '/^Arguments:/,$p' <<< "$out" | awk 'NR > 1 && NF {print $1}' >> "$work/help.options"
  zcat "$dest/usr/share/man/man1/tillwick.1.gz" | man -l - 2>/dev/null | col -b > "$work/man.txt"
  sed -n '/^OPTIONS/,/^[A-Z]/p' "$work/man.txt" | grep -o -- '^ *-[-a-zA-Z, ]*$' | tr ',' '\n' | tr -d ' ' |
    grep . | LC_ALL=C sort > "$work/man.options"
  sed -n '/^ARGUMENTS/,/^[A-Z]/p' "$work/man.txt" | awk 'NR > 1 && /^       [A-Z]/ {print $1}' >> "$work/man.options"
  check "--help and the manual page list the same options and arguments" \
    diff -u "$work/help.options" "$work/man.options"
  run "$tw" --no-such-option > "$work/unknown.out" 2> "$work/unknown.err" && rc=0 || rc=$?
  check "an unknown option ends with 2 and the usage" \
    bash -c "[ $rc -eq 2 ] && grep -q \"Unknown option 'no-such-option'\" '$work/unknown.err' && grep -q Usage: '$work/unknown.err'"

  # The first start, on a.tillwick.
  run "$tw" "$work/books/a.tillwick" > "$work/first.out" 2> "$work/first.err" &
  first_pid=$!
  cfg=$work/home/config/Tillwick data=$work/home/data/Tillwick
  check "the first start finishes" wait_line "$first_pid" "$work/first.err" '^tillwick: started$'
  check "the default data file is made in the user's data folder" test -f "$data/default.tillwick"
  check "settings.ini is written in the user's configuration folder" \
    grep -qi '^lastcheck=' "$cfg/settings.ini"
  check "the file named on the command line is open" held "$work/books/a.tillwick"
  check "the user's folders are private" \
    test "$(stat -c %a "$cfg")" = 700 -a "$(stat -c %a "$data")" = 700
  check "the default data file can be written by its owner" test -w "$data/default.tillwick"

  # A second start with a relative file name: handed to the first, no window of its own.
  (cd "$work/books" && run timeout 30 "$tw" b.tillwick) > "$work/second.out" 2> "$work/second.err" && rc=0 || rc=$?
  check "the second start ends at once with 0" test "$rc" -eq 0
  check "the first instance takes up the handed file" \
    wait_line "$first_pid" "$work/first.err" '^tillwick: opened a handed file$'
  check "the first instance was asked" grep -q "activated by a second instance" "$work/first.err"
  check "the first instance opens the handed file" held "$work/books/b.tillwick"
  check "and lets the file it left go" free "$work/books/a.tillwick"
  check "the first instance still runs" kill -0 "$first_pid"
  kill "$first_pid"; wait "$first_pid" 2>/dev/null || true; first_pid=

  snapshot > "$work/after"
  check "nothing in the prefix changed" diff -u "$work/before" "$work/after"
  check "no data or settings file in the prefix" \
    bash -c "! find '$dest' -name '*.tillwick' -o -name settings.ini | grep -q ."
  ;;

package)
  mkdir -p "$work/pkg"
  (cd "$work/pkg" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" > "$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; bad "cpack builds the package"; finish; }
  deb=$work/pkg/tillwick_${version}_amd64.deb
  check "cpack makes tillwick_${version}_amd64.deb" test -f "$deb"
  dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr/||' | LC_ALL=C sort > "$work/listed"
  expected_files | LC_ALL=C sort > "$work/expected"
  check "the package holds exactly the installed files" diff -u "$work/expected" "$work/listed"
  check "nothing from the build folder" bash -c "! dpkg-deb -c '$deb' | grep -q -e '$build' -e CMakeFiles -e /tests/"
  info=$(dpkg-deb -I "$deb")
  echo "$info"
  depends=$(dpkg-deb -f "$deb" Depends)
  # Every library the programs link comes from a package the .deb depends on.
  mkdir -p "$work/x" && dpkg-deb -x "$deb" "$work/x"
  programs=("$work/x/usr/bin/tillwick" "$work/x/usr/libexec/tillwick/Marrowby"
            "$work/x/usr/libexec/tillwick/tillwick-ofxcheck")
  for lib in $(readelf -d "${programs[@]}" |
               sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | sort -u); do
    path=$(ldd "${programs[@]}" |
           awk -v l="$lib" '$1 == l && $3 ~ /^\// {print $3; exit}
                            $1 ~ "/" l "$" {print $1; exit}') || true
    owner=
    for p in "$path" "${path#/usr}" "/usr$path"; do
      [ -n "$path" ] && owner=$(dpkg -S "$p" 2>/dev/null | head -n1 | cut -d: -f1) && [ -n "$owner" ] && break
    done || true
    check "$lib comes from a dependency (${owner:-no package})" \
      bash -c "[ -n '$owner' ] && grep -qw -- '$owner' <<< '$depends'"
  done
  check "depends on Qt's platform plugins" grep -qw qt6-qpa-plugins <<< "$depends"
  check "package name, version and architecture" \
    test "$(dpkg-deb -f "$deb" Package Version Architecture | tr '\n' ' ')" = "Package: tillwick Version: $version Architecture: amd64 "
  check "the programs are stripped" \
    bash -c "file ${programs[*]} | grep -c ', stripped' | grep -qx 3"
  ;;
*)
  echo "unknown part $part" >&2; exit 2 ;;
esac
finish
