#!/usr/bin/env bash
# Nothing of ours outside the prefix but the desktop's menu entries. Four
# runs, each into its own copy of one prefix made by wineboot (on a host
# without Wine's 32-bit half its 32-bit view lacks ProgramFilesDir): the
# Linux program and setup.exe under Wine, each into the prefix as made and
# into one whose system.reg was cut short in the middle of a line before the
# program-files key. Every run is started from a scratch folder outside the
# prefix. The Linux program must refuse the damaged hive (exit 1, naming the
# file and line, the file left as it is); Wine itself loads what it can of
# it. Afterwards `find / -xdev -newer <stamp>` outside the prefixes and build
# folders must show nothing below a folder named Tavra (the payload, the work
# folder, the links).
# The two runs into the whole prefix have Wine's menu builder on, as a user
# has it, each with a home and XDG data and config folders of its own, empty
# at the start: the home stays empty, and what is new in the XDG folders lies
# below the menu builder's five folders (applications, desktop-directories,
# icons, the empty mime/packages it makes as it starts, menus). There must
# be an entry for each Start Menu link; the Linux program's are exactly those
# its list (menu entries.txt) names, with the MenuFiles values that note
# them, and the same files as setup.exe got from Wine's shell, line for line
# but for the prefix's own folder. The Linux program's uninstall then leaves
# its XDG folders as they were.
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

# The menu builder on, and the home and XDG folders of run $1, made empty.
# The Linux program starts Wine's menu builder through the `wine` on the
# PATH: here Wine's 64-bit loader beside the one the checks start Wine with,
# as under the emulation the 32-bit loader cannot be started from outside
# it (where the host runs 32-bit code, the 64-bit loader started as `wine`
# hands over to the 32-bit one, as the system's `wine` is).
mkdir -p "$work/bin"
ln -s "${WINE%/*}/wine64" "$work/bin/wine"
menu_on() {
  mkdir -p "$work/$1-home" "$work/$1-xdg/data" "$work/$1-xdg/config"
  export HOME="$work/$1-home" XDG_DATA_HOME="$work/$1-xdg/data" XDG_CONFIG_HOME="$work/$1-xdg/config"
  export WINEDLLOVERRIDES="mscoree,mshtml=" PATH="$work/bin:$PATH"
}

stamp="$work/stamp"
touch "$stamp"
sleep 1

for p in linux linux-cut; do
  set +e
  (cd "$work/scratch" && { [ $p = linux-cut ] || menu_on $p; } &&
     printf 'y\na\n' | WINEPREFIX="$work/$p" DISPLAY= WAYLAND_DISPLAY= \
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
  ( [ $p = exe-cut ] || menu_on $p; wine_run_answered "$SETUP_EXE" "$work/$p-run" ) || true
  check "Wine, $p: exit $(cat "$work/$p-run/exit" 2>/dev/null)" '[ "$(cat "$work/$p-run/exit" 2>/dev/null)" = 0 ]'
done
check "Wine, whole prefix: not installed below Program Files (x86)" \
  '[ -f "$work/exe/drive_c/Program Files (x86)/Tavra/Component Suite/license.txt" ]'
check "Wine, cut hive: not installed on the system drive" \
  '[ -f "$work/exe-cut/drive_c/Tavra/Component Suite/license.txt" ]'

# --- The menu entries: each run's home left alone, its XDG folders holding
# nothing but the menu builder's, an entry for each link.
for p in linux exe; do
  check "$p: written into the home: $(ls -A "$work/$p-home" | head -5)" '[ -z "$(ls -A "$work/$p-home")" ]'
  tree_snapshot "$work/$p-xdg" >"$work/$p-xdg.tree"
  stray="$(grep -Ev '^D (data|config)$|^[DFL] (data/(applications|desktop-directories|icons|mime)|config/menus)(/| |$)' \
             "$work/$p-xdg.tree" || true)"
  check "$p: written in the XDG folders besides the menu entries: $(head -5 <<<"$stray")" '[ -z "$stray" ]'
  for link in Help License; do
    check "$p: no menu entry for the link $link" \
      'grep -q "^F data/applications/wine/Programs/Tavra/Component Suite/$link.desktop " "$work/$p-xdg.tree"'
  done
done
# The Linux program's list names exactly what is new there (as host paths
# through drive Z:), and the MenuFiles values it names are all there are.
list=("$work/linux/drive_c/windows/Installer/"*"/menu entries.txt")
if [ ! -f "${list[0]}" ]; then
  report "linux: no list of menu entries: ${list[*]}"
else
  tr -d '\r' <"${list[0]}" | sed -n 's|^\([DF]\) Z:|\1 |p' | tr '\\' / | LC_ALL=C sort >"$work/listed"
  grep -Ev '^D (data|config)$' "$work/linux-xdg.tree" |
    sed -E "s|^([DFL]) |\1 $work/linux-xdg/|; s| [0-9a-f]{64}\$||; s| -> .*||" |
    LC_ALL=C sort >"$work/menu-made"
  diff "$work/listed" "$work/menu-made" >"$work/listed.diff" ||
    report "linux: the list of menu entries differs from what is new in the XDG folders:
$(head -10 "$work/listed.diff")"
  tr -d '\r' <"${list[0]}" | sed -n 's/^V //p' | LC_ALL=C sort >"$work/listed-values"
  prefix_snapshot "$work/linux" | sed -n 's/^R user\.reg|Software\\\\Wine\\\\MenuFiles|"\(.*\)"=.*/\1/p' |
    sed 's/\\\\/\\/g' | LC_ALL=C sort >"$work/values"
  check "linux: the MenuFiles values differ from those listed: $(diff "$work/listed-values" "$work/values" | head -5)" \
    '[ -s "$work/values" ] && cmp -s "$work/listed-values" "$work/values"'
fi
# The same files from both builds, each line as Wine's menu builder wrote
# it but for the prefix's own folder.
for p in linux exe; do
  (cd "$work/$p-xdg" && find . -type f | LC_ALL=C sort | while IFS= read -r f; do
     echo "== $f"
     case "$f" in *.png|*.xpm|*.ico) ;; *) sed "s|$work/$p\b|PREFIX|g" "$f" ;; esac
   done) >"$work/$p-menu"
done
diff "$work/exe-menu" "$work/linux-menu" >"$work/menu.diff" ||
  report "the two builds' menu entries differ:
$(head -20 "$work/menu.diff")"
# The uninstall takes them away, and nothing else there.
set +e
(cd "$work/scratch" && menu_on linux && WINEPREFIX="$work/linux" DISPLAY= WAYLAND_DISPLAY= \
   QT_QPA_PLATFORM= "$SETUP_LINUX" --uninstall --unattended >"$work/linux-uninstall.log" 2>&1)
code=$?
set -e
check "linux: uninstall: exit $code" '[ $code = 0 ]'
check "linux: the uninstall left in the XDG folders: $(tree_snapshot "$work/linux-xdg" | head -5)" \
  '[ "$(tree_snapshot "$work/linux-xdg")" = "$(printf "D config\nD data")" ]'
check "linux: the uninstall left MenuFiles values" \
  '! prefix_snapshot "$work/linux" | grep "^R user\.reg|Software\\\\\\\\Wine\\\\\\\\MenuFiles|" >/dev/null'

# What changed since the stamp, outside every prefix, this checkout's build
# folders and the compiler cache, that bears a name of ours.
# Every file of a misplaced installation (links included) lies below a folder
# named Tavra, so that name finds them all.
find / -xdev \( -path /proc -o -path /sys -o -path "$work" -o -path '*/drive_c' \
  -o -path "$PWD/build*" -o -path "${CCACHE_DIR:-$HOME/.cache/ccache}" \) -prune -o \
  -newer "$stamp" -print 2>/dev/null | grep -Ei 'tavra|component suite' >"$work/outside" || true
check "written outside the prefix: $(head -5 "$work/outside")" '[ ! -s "$work/outside" ]'
[ $fail = 0 ] && echo "PASS: nothing of ours outside the prefix but the same menu entries from both builds, whole or with a hive cut short"
exit $fail
