#!/usr/bin/env bash
# The administrator's options of both builds on a prefix made by wineboot
# holding a version-5 IDE: setup.exe under Wine, with no window (everything
# through its /NAME options), and the Linux setup (long options), each in its
# own copy of that prefix, every run started from a scratch folder outside it.
# For each build, in one prefix:
#   help and a refused option; an unattended installation with a log, which
#   must read back line by line; verify finds all in place; uninstall; then
#   every file below drive_c (by SHA-256), every folder there and every
#   registry value is as it was before the installation (for setup.exe,
#   Wine's own housekeeping values below are left out, by name); a second
#   uninstall finds nothing to do and says so, and verify then exits 6;
#   installed again with one file changed afterwards, verify names it (exit 6)
#   and uninstall keeps that file alone, names it, and exits 7.
# Last, the two builds' logs must tell the same events. Then each build
# starts from a prefix holding the user's own state (Help values, an IDE
# line, files where the installation puts its own, a link to a folder of the
# user's): the link is refused, and install then uninstall gives it back.
#   SETUP_EXE=path     the Windows program to run (default: built here)
#   SETUP_LINUX=path   the Linux program to run (default: built here)
# For a setup of another payload than payload/ (tests/wine/mksetup.sh):
#   OPTIONS_ROOT       its install root below drive_c
#   OPTIONS_CHANGED    the installed file to change, below that root
#   OPTIONS_WORK       the folder to work in
#   OPTIONS_HELP       "none" for a setup without a help phase: its log then
#                      names no Help value and no IDE file
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/wine/common.sh
wine_begin options "${OPTIONS_WORK:-}"
wine_need_setup_exe
wine_need_setup_linux

wine_new_prefix "$work/start"
wine_add_ide5
/usr/lib/wine/wineserver -w
for build in windows linux; do cp -a "$work/start" "$work/$build"; done


# Values Wine itself changes when it starts a program in a prefix, left out
# of setup.exe's comparison by name (none are left out for the Linux
# program, which runs no Wine): the display driver's date and date stamp in
# the display device's key, rewritten at every start of a program with
# windows, and the default values of the display and monitor device classes'
# keys, which Wine drops when it sets those devices up again for such a
# program (seen at setup.exe's first start in a prefix fresh from wineboot).
class='R system.reg|System\\CurrentControlSet\\Control\\Class\\'
wine_own=(-e "$class{4D36E968-E325-11CE-BFC1-08002BE10318}\\\\0000|\"DriverDate\"="
          -e "$class{4D36E968-E325-11CE-BFC1-08002BE10318}\\\\0000|\"DriverDateData\"="
          -e "$class{4D36E968-E325-11CE-BFC1-08002BE10318}|@="
          -e "$class{4D36E96E-E325-11CE-BFC1-08002BE10318}|@=")

# The prefix's state as prefix_snapshot gives it, every registry key as
# "K hive|key" (an uninstall must take away the keys it made, not only their
# values; the hives' time stamps of keys, Wine's own, are left out), and
# every folder below drive_c as "D path" (likewise for folders), sorted.
state() {
  {
    local hive
    for hive in system.reg user.reg; do
      sed -n "s/^\[\(.*\)\][^]]*\$/K $hive|\1/p" "$WINEPREFIX/$hive"
    done
    if [ "$build" = windows ]; then
      prefix_snapshot "$WINEPREFIX" | grep -vF "${wine_own[@]}"
    else
      prefix_snapshot "$WINEPREFIX"
    fi
    (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 -type d | sed 's|^\./|D |')
  } | LC_ALL=C sort
}

# Runs the build $build with the options given, from the scratch folder;
# standard output and error (line ends made plain) land in $out and $err,
# the exit code in $code.
run() {
  out="$work/$build.out" err="$work/$build.err"
  if [ "$build" = windows ]; then
    (cd "$work/scratch" && "$WINE" "$SETUP_EXE" "$@") >"$out.raw" 2>"$err.raw" && code=0 || code=$?
    /usr/lib/wine/wineserver -w
  else
    (cd "$work/scratch" && DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= "$SETUP_LINUX" "$@") \
      >"$out.raw" 2>"$err.raw" && code=0 || code=$?
  fi
  tr -d '\r' <"$out.raw" >"$out"
  tr -d '\r' <"$err.raw" >"$err"
}
expect() {  # expect CODE WHAT: the last run's exit code
  [ "$code" = "$1" ] ||
    report "$build: $2: exit code $code, expected $1: $(head -c 400 "$out") $(head -c 400 "$err")"
}
# The lines of the state that differ from the state in $1, "<" gone, ">" new.
changes() { diff "$1" <(state) | grep '^[<>]' || true; }

root="${OPTIONS_ROOT:-Program Files (x86)/Tavra/Component Suite}"
changed="$root/${OPTIONS_CHANGED:-D5/ReadMe.txt}"
# The changed file as the program names it: a Windows path. The Windows
# build writes it in Windows-1252, the code page it reads its names in (the
# names of a payload from mksetup are written in it); the Linux build writes
# its lines in UTF-8.
changed_utf8="$(printf 'C:\\%s' "${changed//\//\\}")"
# has LINE FILE: whether FILE has LINE, byte for byte.
has() { LC_ALL=C grep -aqxF -- "$1" "$2"; }
# The options of the build $build, the logs named after $1 (names relative
# to the folder the build is started from, as typed), and the changed file's
# name as the build shows it.
pick_options() {
  if [ $build = windows ]; then
    changed_shown="$(printf '%s' "$changed_utf8" | iconv -f UTF-8 -t WINDOWS-1252)"
    install=(/UNATTENDED /Accept-License "/LOG=$1.log") uninstall=(/Uninstall /UNATTENDED)
    uninstall_log=(/UNINSTALL /unattended "/log:$1-uninstall.log")
    bad=/S help=/? verify=/VERIFY
  else
    changed_shown="$changed_utf8"
    install=(--unattended --accept-license --log "$1.log") uninstall=(--uninstall --unattended)
    uninstall_log=(--uninstall --unattended "--log=$1-uninstall.log")
    bad=--bogus help=--help verify=--verify
  fi
}

# The user's own state before any installation, in a copy of the prefix, for
# the check from it at the end: Help values set through Wine's reg in the
# view a 32-bit program sees, as the user's other programs set them (one
# with the data the installation writes, one a DWORD where the installation
# writes a string), and the IDE's link file already holding the line the
# installation adds.
cp -a "$work/start" "$work/user-start"
export WINEPREFIX="$work/user-start"
help_key='HKLM\Software\Microsoft\Windows\Help'
"$WINE" reg add "$help_key" /v tavrad5.hlp /t REG_SZ /d "$(printf 'C:\\%s\\Help\\' "${root//\//\\}")" \
  /reg:32 /f >/dev/null 2>&1
"$WINE" reg add "$help_key" /v tavrad4.hlp /t REG_DWORD /d 5 /reg:32 /f >/dev/null 2>&1
printf ':LINK tavrad5.hlp\r\n' >>"$WINEPREFIX/drive_c/IDE5/Help/Delphi5.ohl"
/usr/lib/wine/wineserver -w

for build in windows linux; do
  echo "== $build (at $SECONDS s)"
  export WINEPREFIX="$work/$build"
  log="$work/scratch/$build.log"
  pick_options "$build"
  state >"$work/$build-before"
  # The installation's record gives back what it overwrote, so after an
  # uninstall every file is as it was, the IDE's help files byte for byte
  # whatever their line ends.
  before="$work/$build-before" expected="$before"

  run "$help"
  expect 0 "$help"
  grep -q '^ *7  --uninstall kept files' "$out" || report "$build: $help shows no exit codes: $(cat "$out")"
  run "$bad"
  expect 2 "$bad"
  grep -qi usage "$err" "$out" || report "$build: $bad: no usage text"
  [ -z "$(changes "$before")" ] || report "$build: help or a refused option changed the prefix: $(changes "$before")"

  # --- Installed, verified, uninstalled: the prefix is as it was.
  run "${install[@]}"
  expect 0 "unattended installation"
  [ -f "$WINEPREFIX/drive_c/$changed" ] || report "$build: nothing installed below C:\\$root"
  # For the check from the user's own state: an installed file's bytes, and
  # the name of another installed file.
  if [ ! -f "$work/payload-file" ]; then
    cp "$WINEPREFIX/drive_c/$changed" "$work/payload-file"
    (cd "$WINEPREFIX/drive_c" && find "$root" -type f ! -path "$changed" | LC_ALL=C sort | sed -n 1p) \
      >"$work/other-file"
  fi
  if [ ! -f "$log" ]; then
    report "$build: no log at $log"
  else
    # Every line: a time stamp, then the event.
    bad_lines="$(grep -Evc '^[0-9]{4}-[0-9]{2}-[0-9]{2}[T ][0-9]{2}:[0-9]{2}:[0-9]{2}Z? [a-zA-Z]' "$log" || true)"
    [ "$bad_lines" = 0 ] || report "$build: $bad_lines log lines without a time stamp: $(head -3 "$log")"
    head -1 "$log" | grep -q ' start: setup ' || report "$build: the log does not begin with the start"
    tail -1 "$log" | grep -q ' end: exit code 0$' || report "$build: the log does not end with the exit code"
    if [ "${OPTIONS_HELP:-}" = none ]; then
      ! grep -Eqi 'IDE file|Windows\\Help|tavrad' "$log" ||
        report "$build: the log tells of help: $(grep -Ei 'IDE file|Windows\\Help|tavrad' "$log")"
    else
      grep -q 'IDE file edited: C:\\IDE5\\Help\\Delphi5.ohl, line added: ":LINK tavrad5.hlp"' "$log" ||
        report "$build: the log names no line added to the IDE's files"
    fi
    has "file written: $changed_shown" <(sed -E 's/^[^ ]+ //' "$log") ||
      report "$build: the log names no installed file"
  fi
  run "$verify"
  expect 0 "$verify after the installation"
  grep -q 'All in place' "$out" || report "$build: $verify: $(cat "$out")"

  run "${uninstall_log[@]}"
  expect 0 "uninstall"
  left="$(changes "$expected")"
  [ -z "$left" ] || report "$build: install then uninstall left the prefix changed:
$left"
  grep -q ' end: exit code 0$' "$work/scratch/$build-uninstall.log" ||
    report "$build: the uninstall's log has no end"

  run "${uninstall[@]}"
  expect 0 "second uninstall"
  grep -q 'Nothing to uninstall' "$out" || report "$build: second uninstall says: $(cat "$out")"
  [ -z "$(changes "$expected")" ] || report "$build: the second uninstall changed the prefix: $(changes "$expected")"
  run "$verify"
  expect 6 "$verify after the uninstall"
  grep -q ' is not installed here' "$out" || report "$build: $verify after the uninstall: $(cat "$out")"

  # --- A file changed after the installation is the one thing kept.
  run "${install[@]}"
  expect 0 "second installation"
  printf 'mine\r\n' >>"$WINEPREFIX/drive_c/$changed"
  run "$verify"
  expect 6 "$verify with a changed file"
  [ "$(LC_ALL=C grep -ac 'changed file: ' "$out")" = 1 ] && has "changed file: $changed_shown" "$out" ||
    report "$build: $verify with a changed file: $(cat "$out")"
  run "${uninstall[@]}"
  expect 7 "uninstall with a changed file"
  has "Kept (changed since installation): $changed_shown" "$out" || report "$build: the kept file is not named: $(cat "$out")"
  # Left: the file, and the folders that hold it.
  left="$(changes "$expected")"
  folder="$changed"
  while [ "$folder" != "${folder%/*}" ]; do
    folder="${folder%/*}"
    left="$(printf '%s\n' "$left" | grep -vxF "> D $folder" || true)"
  done
  [ "$(printf '%s\n' "$left" | grep -c .)" = 1 ] && printf '%s\n' "$left" | grep -qF "> F $changed " ||
    report "$build: uninstall with a changed file left, besides the file and its folders:
$left"
done

# --- The same events in both builds' logs: the lines without their time
# stamps, and without the words that name where each build works (the start
# line's place and options typed, the prefix or Windows folder and the
# install root's host folder of the opening lines), the Windows build's read
# from its code page. Each build keeps a copy of itself under its own name
# (setup.exe, or the Linux program without an extension), which the
# installed-programs entry starts, the Linux program with --after-wine; and
# only the Linux program runs Wine's menu builder itself (Wine's shell does
# it for setup.exe), so only it says that the checks switched it off.
events() {
  sed -E 's/^[^ ]+ //; s/^start: .*/start/; s/^(phase: Install root: [^,]*),.*/\1/;
         s/^(phase: Installing .*) on the (prefix|Windows folder) .*/\1/;
         s/^(file written: C:\\windows\\Installer\\.*)\.exe$/\1/;
         /UninstallString" = /{ s/\.exe" --uninstall/" --uninstall/; s/" --after-wine --uninstall/" --uninstall/; };
         /^phase: no menu entries: /d' "$1" | LC_ALL=C sort
}
for name in "" -uninstall; do
  if ! diff <(iconv -f WINDOWS-1252 -t UTF-8 "$work/scratch/windows$name.log" | events /dev/stdin) \
            <(events "$work/scratch/linux$name.log") \
       >"$work/log$name.diff"; then
    report "the two builds' logs${name:+ of the uninstall} differ:
$(head -20 "$work/log$name.diff")"
  fi
done

# --- From a prefix holding the user's own state, for each build in a copy
# of the one prepared above. First the install root's parent folder is a
# link to a folder of the user's outside the prefix, holding a file
# identical to an installed one and one of the user's own: the installation
# and the uninstall are refused (exit 1), and neither the prefix nor that
# folder changes. Then, the link gone, the user has below the install root a
# file identical to an installed one, a file of their own by the name of
# another installed file, and one more of their own beside them: installed,
# then uninstalled, the prefix is as it was, down to the Help values and the
# IDE's line that were there before.
linked="${root%/*}"
for build in windows linux; do
  echo "== $build, from a prefix holding the user's own state (at $SECONDS s)"
  export WINEPREFIX="$work/$build-user"
  cp -a "$work/user-start" "$WINEPREFIX"
  pick_options "$build-user"
  users="$work/$build-users-own" in_users="${changed#"$linked"/}"
  mkdir -p "$users/${in_users%/*}"
  cp "$work/payload-file" "$users/$in_users"
  printf 'mine\r\n' >"$users/${in_users%/*}/mine.txt"
  ln -s "$users" "$WINEPREFIX/drive_c/$linked"
  before="$work/$build-user-before"
  state >"$before"
  tree_snapshot "$users" >"$work/$build-users-before"
  refused() {  # refused WHAT: the last run's refusal changed nothing
    expect 1 "$1 through a link to a folder of the user's"
    left="$(changes "$before")"
    [ -z "$left" ] || report "$build: the refused $1 changed the prefix:
$left"
    diff "$work/$build-users-before" <(tree_snapshot "$users") >/dev/null ||
      report "$build: the refused $1 changed the user's folder behind the link"
  }
  run "${install[@]}"
  refused installation
  run "${uninstall[@]}"
  refused uninstall

  rm "$WINEPREFIX/drive_c/$linked"
  mkdir -p "$WINEPREFIX/drive_c/${changed%/*}"
  cp "$work/payload-file" "$WINEPREFIX/drive_c/$changed"
  printf 'mine\r\n' >"$WINEPREFIX/drive_c/${changed%/*}/mine.txt"
  other="$(cat "$work/other-file")"
  mkdir -p "$WINEPREFIX/drive_c/${other%/*}"
  printf 'my own\r\n' >"$WINEPREFIX/drive_c/$other"
  state >"$before"
  run "${install[@]}"
  expect 0 "installation over the user's own state"
  run "${uninstall[@]}"
  expect 0 "uninstall after an installation over the user's own state"
  left="$(changes "$before")"
  [ -z "$left" ] || report "$build: from the user's own state, install then uninstall left the prefix changed:
$left"
done

echo "(all in $SECONDS s)"
[ $fail = 0 ] && echo "PASS: both builds through their options; install then uninstall leaves the prefix as it was"
exit $fail
