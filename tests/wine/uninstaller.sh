#!/usr/bin/env bash
# Removing the product through Wine's list of installed programs, with Wine's
# menu builder on and the user's home and XDG folders in a scratch folder of
# the check. For each build, from a copy of one prefix made by wineboot,
# after Wine's first start there with the menu builder on (it makes folders
# of its own in the home; `wine uninstaller --list` names nothing of ours):
# setup.exe started by hand as the temporary copy that removes a kept copy
# (with no process of another's to wait for, it removes nothing); an
# unattended installation (setup.exe with its /NAME options, the Linux
# program with its long options); `wine uninstaller --list` names the
# product; the menu entries below the home are kept aside; `wine uninstaller
# --remove '<title>'` removes it: setup.exe's questions are answered on a
# virtual display, the Linux copy's on its standard input, and the Linux copy
# (which goes on in the background once Wine's server has ended) is waited
# for. Then the prefix (every file, folder and registry value, Wine's own
# values named below aside) and the home are as they were before the
# installation: nothing is left, not the copy of setup.exe that the entry
# starts (Windows keeps a running program's file) nor the temporary program
# that removes it once it has ended. Last, the two builds' menu entries must
# be the same files, name for name and byte for byte.
#   SETUP_EXE=path     the Windows program to run (default: built here)
#   SETUP_LINUX=path   the Linux program to run (default: built here)
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/wine/common.sh
wine_begin uninstaller
wine_need_setup_exe
wine_need_setup_linux
title="Tavra Component Suite v1.3 (Delphi 5)"
wine_new_prefix "$work/start"
/usr/lib/wine/wineserver -w

# The menu builder on (Wine's shell runs it for setup.exe's links), and
# Wine's 64-bit loader beside the one that runs setup.exe is the `wine` the
# Linux program finds on the PATH: under the emulation the 32-bit loader
# cannot be started from outside it. Where the host runs 32-bit code itself,
# that loader started as `wine` hands over to the 32-bit one, as the
# system's `wine` is, and the Linux program reaches the 64-bit menu builder
# through sysnative.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$work/bin"
ln -s "${WINE%/*}/wine64" "$work/bin/wine"
export PATH="$work/bin:$PATH"
# Both builds in the same places, one after the other: a menu entry names its
# prefix and its home, so the same places give the same bytes.
export WINEPREFIX="$work/prefix" HOME="$work/home"
export XDG_DATA_HOME="$HOME/data" XDG_CONFIG_HOME="$HOME/config"

# Values Wine itself changes when it starts a program with windows in a
# prefix: the display driver's date and date stamp in the display device's
# key.
class='R system.reg|System\\CurrentControlSet\\Control\\Class\\'
wine_own=(-e "$class{4D36E968-E325-11CE-BFC1-08002BE10318}\\\\0000|\"DriverDate\"="
          -e "$class{4D36E968-E325-11CE-BFC1-08002BE10318}\\\\0000|\"DriverDateData\"=")

# The prefix as prefix_snapshot gives it, every folder below drive_c, and
# every folder and file (by SHA-256) of the home, sorted.
state() {
  {
    prefix_snapshot "$WINEPREFIX" | grep -vF "${wine_own[@]}"
    (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 -type d | sed 's|^\./|D |')
    (cd "$HOME" && find . -mindepth 1 -type d | sed 's|^\./|home D |')
    menu_files | sed 's/^/home F /'
  } | LC_ALL=C sort
}
# Every file of the home as "<SHA-256>  <path>".
menu_files() { (cd "$HOME" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum); }
listed() {
  (cd "$work/scratch" && "$WINE" uninstaller --list 2>/dev/null) | tr -d '\r'
  /usr/lib/wine/wineserver -w
}
# The Linux copy started with --after-wine for this prefix, while it runs.
after_wine() {
  local pid
  for pid in $(pgrep -f -- '--after-wine --uninstall' || true); do
    tr '\0' '\n' </proc/"$pid"/environ 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0
}

for build in windows linux; do
  echo "== $build (at $SECONDS s)"
  rm -rf "$WINEPREFIX" "$HOME"
  cp -a "$work/start" "$WINEPREFIX"
  mkdir -p "$HOME"
  listed >"$work/$build-list-before"
  check "$build: listed before the installation: $(cat "$work/$build-list-before")" \
    '! grep -qF "$title" "$work/$build-list-before"'
  if [ $build = windows ]; then
    # The temporary copy's first argument typed by hand, with handles a
    # fresh process may hold and the one that names itself: no process of
    # another's to wait for, so it removes nothing and ends.
    echo mine >"$work/scratch/victim"
    for handle in 0 4 8 12 16 -1; do
      (cd "$work/scratch" && timeout 120 "$WINE" "$SETUP_EXE" --remove-when-ended "$handle" \
        "Z:${work//\//\\}\\scratch\\victim") >/dev/null 2>&1 && code=0 || code=$?
      check "$build: --remove-when-ended $handle by hand: exit code $code" '[ $code = 2 ]'
      check "$build: --remove-when-ended $handle by hand removed the file" '[ -f "$work/scratch/victim" ]'
    done
    /usr/lib/wine/wineserver -w
  fi
  state >"$work/$build-before"

  if [ $build = windows ]; then
    (cd "$work/scratch" && "$WINE" "$SETUP_EXE" /UNATTENDED /Accept-License) >"$work/$build.out" 2>&1 &&
      code=0 || code=$?
    /usr/lib/wine/wineserver -w
  else
    (cd "$work/scratch" && DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= \
      "$SETUP_LINUX" --unattended --accept-license) >"$work/$build.out" 2>&1 && code=0 || code=$?
  fi
  check "$build: installation exit code $code: $(head -c 400 "$work/$build.out")" '[ $code = 0 ]'
  listed >"$work/$build-list"
  check "$build: wine uninstaller --list does not name the product: $(cat "$work/$build-list")" \
    'grep -qF "|||$title" "$work/$build-list"'
  menu_files >"$work/$build-menu"
  check "$build: no .desktop file made" 'grep -q "\.desktop$" "$work/$build-menu"'

  if [ $build = windows ]; then
    # The entry's UninstallString asks: Yes, then OK to the end's report.
    mkdir -p "$work/remove"
    wine_run_answered uninstaller "$work/remove" --remove "$title" ||
      report "$build: wine uninstaller --remove did not end"
  else
    # The copy asks on its terminal: y, then Enter to the end's report.
    (cd "$work/scratch" && printf 'y\n\n' | "$WINE" uninstaller --remove "$title") \
      >"$work/$build-remove.out" 2>&1 || report "$build: wine uninstaller --remove failed"
    for _ in $(seq 240); do [ -n "$(after_wine)" ] || break; sleep 0.5; done
    check "$build: the Linux copy did not end within 2 min" '[ -z "$(after_wine)" ]'
    check "$build: the Linux copy did not say it removed the product: $(cat "$work/$build-remove.out")" \
      'grep -qF "$title has been removed" "$work/$build-remove.out"'
  fi
  left="$(diff "$work/$build-before" <(state) | grep '^[<>]' || true)"
  check "$build: removing it through wine uninstaller left the prefix or the home changed:
$left" '[ -z "$left" ]'
  listed >"$work/$build-list-after"
  check "$build: still listed after the removal" '! grep -qF "$title" "$work/$build-list-after"'
done

# The same menu entries from both builds. Wine's menu builder makes the same
# icons from the same targets, so none are left out.
check "the two builds' menu entries differ:
$(diff "$work/windows-menu" "$work/linux-menu")" 'cmp -s "$work/windows-menu" "$work/linux-menu"'

echo "(all in $SECONDS s)"
[ $fail = 0 ] && echo "PASS: wine uninstaller lists and removes what either build installed, menu entries included"
exit $fail
