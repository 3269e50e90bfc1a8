#!/usr/bin/env bash
# The built setup on a real X server (Xvfb), answered with keys as a person
# would: its questions, the licence and the installation window appear as
# Qt windows through the front end module it carries, no fallback note is
# printed, and the shipped payload installs byte for byte.
#   tests/qt_windows_test.sh BUILD_FOLDER SOURCE_FOLDER
# Exit 77 (skipped) where there is no Qt build, Xvfb or xdotool.
set -euo pipefail
build=$1
source=$2
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -e "$build/bin/setup-qt.so" ] || { echo "skipped: a build without the Qt front end"; exit 77; }

work=$(mktemp -d)
xvfb=
setup=
cleanup() {
  [ -z "$setup" ] || kill "$setup" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number on descriptor 3.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
mkdir -m 700 "$work/runtime"

WINEPREFIX="$work/prefix" XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY= QT_QPA_PLATFORM= \
  "$build/bin/setup" >"$work/out" 2>"$work/err" </dev/null &
setup=$!

# Waits for a visible window of exactly that title, then presses Enter in it
# (the default button: Yes, Accept, OK).
answer() {
  if ! timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" >/dev/null; then
    echo "FAIL: no window \"$1\""; cat "$work/err"; exit 1
  fi
  sleep 0.5
  xdotool key Return
}
answer "Setup"                        # This will install ... Do you wish to continue?
answer "Tavra Development License"
timeout 30 xdotool search --sync --onlyvisible --name "^Installing " >/dev/null ||
  { echo "FAIL: no installation window"; exit 1; }
# The closing box comes once every module is in.
for _ in $(seq 120); do
  xdotool search --onlyvisible --name "^Setup\$" >/dev/null 2>&1 && break
  sleep 0.5
done
answer "Setup"                        # ... has been successfully installed

status=0
wait "$setup" || status=$?
setup=
[ "$status" -eq 0 ] || { echo "FAIL: setup ended with $status"; cat "$work/err"; exit 1; }
if grep -q "cannot show windows" "$work/err"; then
  echo "FAIL: the terminal was used"; cat "$work/err"; exit 1
fi
root="$work/prefix/drive_c/Program Files (x86)/Tavra/Component Suite"
for module in "$source"/payload/modules/*/; do
  diff -r "$module" "$root" | grep -v "^Only in $root" && { echo "FAIL: $module differs"; exit 1; }
done
echo "PASS: the Qt windows came up and the payload installed"
