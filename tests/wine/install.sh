#!/usr/bin/env bash
# Runs setup.exe under Wine in a new prefix on a virtual display and answers
# its windows as a user would: Yes to the question, Accept to the licence, OK
# to the final report (each window found by its title with xdotool, answered
# with Enter on its default button). Then checks the run: exit code 0, every
# file of every module installed byte for byte, the links made, the work
# folder gone.
#   SETUP_EXE=path   run that program instead of building one
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/wine/common.sh
wine_install
wine_pick_arch
if [ -z "${SETUP_EXE:-}" ]; then
  tools/build-windows.sh "$SETUP_ARCH" >/dev/null
  SETUP_EXE="$PWD/$WINE_BUILD/bin/setup.exe"
fi
work="$PWD/$WINE_BUILD/wine-install"
rm -rf "$work" && mkdir -p "$work"
wine_new_prefix "$work/prefix"

Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

# From inside drive C:, so nothing can land outside the prefix.
start=$(date +%s)
(cd "$WINEPREFIX/drive_c" && "$WINE" "$SETUP_EXE"; echo $? >"$work/exit") >"$work/wine.log" 2>&1 &
answered=()
done_ids=" "
while [ ! -s "$work/exit" ]; do
  if [ $(($(date +%s) - start)) -gt "${SETUP_TIMEOUT:-180}" ]; then
    echo "FAIL: setup.exe did not finish within ${SETUP_TIMEOUT:-180} s" >&2
    exit 1
  fi
  for w in $(xdotool search --onlyvisible --name '^(Setup|Tavra Development License)$' 2>/dev/null); do
    # Each window once: a second Enter would reach the next window's default
    # button (the installation window's Cancel).
    case "$done_ids" in *" $w "*) continue ;; esac
    done_ids+="$w "
    answered+=("$(xdotool getwindowname "$w")")
    xdotool windowfocus --sync "$w" 2>/dev/null || true
    xdotool key --window "$w" Return
    sleep 1
  done
  sleep 0.5
done
printf "Answered: %s\n" "${answered[@]}"
echo "setup.exe ran $(($(date +%s) - start)) s"

fail=0
check() { if ! eval "$2"; then echo "FAIL: $1" >&2; fail=1; fi; }
check "exit code $(cat "$work/exit")" '[ "$(cat "$work/exit")" = 0 ]'
root="$WINEPREFIX/drive_c/Program Files (x86)/Tavra/Component Suite"
mkdir -p "$work/expected"
for m in payload/modules/*/; do cp -r "$m." "$work/expected/"; done
check "installed tree differs from the payload" 'diff -r "$work/expected" "$root"'
programs="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tavra/Component Suite"
check "links" '[ -f "$programs/Help.lnk" ] && [ -f "$programs/License.lnk" ]'
check "work folder left behind" '[ ! -e "$WINEPREFIX/drive_c/users/$(id -un)/Temp/_TavraSetup.dir" ]'
[ $fail = 0 ] && echo "PASS: setup.exe installed the payload under Wine"
exit $fail
