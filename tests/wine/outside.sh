#!/usr/bin/env bash
# Nothing of ours outside the prefix. Four runs, each into its own copy of
# one prefix made by wineboot (on a host without Wine's 32-bit half its
# 32-bit view lacks ProgramFilesDir): the Linux program and setup.exe under
# Wine, each into the prefix as made and into one whose system.reg was cut
# short in the middle of a line before the program-files key. Every run is
# started from a scratch folder outside the prefix. The Linux program must
# refuse the damaged hive (exit 1, naming the file and line, the file left as
# it is); Wine itself loads what it can of it. Afterwards `find / -xdev
# -newer <stamp>` outside the prefixes and build folders must show nothing
# below a folder named Tavra (the payload, the work folder, the links).
#   SETUP_EXE=path     the Windows program (default: built here)
#   SETUP_LINUX=path   the Linux program (default: built here)
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/wine/common.sh
wine_begin outside
wine_need_setup_exe
wine_need_setup_linux
wine_new_prefix "$work/made"
made="$WINEPREFIX"
for p in linux exe linux-cut exe-cut; do cp -a "$made" "$work/$p"; done
key='^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\]'
at=$(grep -b -m1 "$key" "$made/system.reg" | cut -d: -f1)
for p in linux-cut exe-cut; do head -c $((at - 20)) "$made/system.reg" >"$work/$p/system.reg"; done
cp "$work/linux-cut/system.reg" "$work/cut.reg"

stamp="$work/stamp"
touch "$stamp"
sleep 1

for p in linux linux-cut; do
  set +e
  (cd "$work/scratch" && printf 'y\na\n' | WINEPREFIX="$work/$p" DISPLAY= WAYLAND_DISPLAY= \
     QT_QPA_PLATFORM= PAGER= "$SETUP_LINUX" >"$work/$p.log" 2>&1)
  echo $? >"$work/$p.exit"
  set -e
done
check "Linux, whole prefix: exit $(cat "$work/linux.exit")" '[ "$(cat "$work/linux.exit")" = 0 ]'
check "Linux, whole prefix: not installed below Program Files (x86)" \
  '[ -f "$work/linux/drive_c/Program Files (x86)/Tavra/Component Suite/license.txt" ]'
check "Linux, cut hive: exit $(cat "$work/linux-cut.exit"), expected 1" \
  '[ "$(cat "$work/linux-cut.exit")" = 1 ]'
check "Linux, cut hive: the refusal names no file and line (see linux-cut.log)" \
  'grep -q "linux-cut/system.reg: line [0-9]" "$work/linux-cut.log"'
check "Linux, cut hive: the hive was changed" 'cmp -s "$work/cut.reg" "$work/linux-cut/system.reg"'
check "Linux, cut hive: something was installed" '[ ! -e "$work/linux-cut/drive_c/Tavra" ]'

for p in exe exe-cut; do
  export WINEPREFIX="$work/$p"
  mkdir -p "$work/$p-run"
  wine_run_answered "$SETUP_EXE" "$work/$p-run" || true
  check "Wine, $p: exit $(cat "$work/$p-run/exit" 2>/dev/null)" '[ "$(cat "$work/$p-run/exit" 2>/dev/null)" = 0 ]'
done
check "Wine, whole prefix: not installed below Program Files (x86)" \
  '[ -f "$work/exe/drive_c/Program Files (x86)/Tavra/Component Suite/license.txt" ]'
check "Wine, cut hive: not installed on the system drive" \
  '[ -f "$work/exe-cut/drive_c/Tavra/Component Suite/license.txt" ]'

# What changed since the stamp, outside every prefix, this checkout's build
# folders and the compiler cache, that bears a name of ours.
# Every file of a misplaced installation (links included) lies below a folder
# named Tavra, so that name finds them all.
find / -xdev \( -path /proc -o -path /sys -o -path "$work" -o -path '*/drive_c' \
  -o -path "$PWD/build*" -o -path "${CCACHE_DIR:-$HOME/.cache/ccache}" \) -prune -o \
  -newer "$stamp" -print 2>/dev/null | grep -Ei 'tavra|component suite' >"$work/outside" || true
check "written outside the prefix: $(head -5 "$work/outside")" '[ ! -s "$work/outside" ]'
[ $fail = 0 ] && echo "PASS: nothing of ours outside the prefix, whole or with a hive cut short"
exit $fail
