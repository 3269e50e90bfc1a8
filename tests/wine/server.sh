#!/usr/bin/env bash
# The Linux program and a running Wine server, on Debian's own Wine (whose
# server lives in a private folder named by the prefix's "wineserver" file).
# A server started for a prefix made by wineboot holds its registry in
# memory: the setup must refuse, say what to do, and leave system.reg and
# drive_c as they were. After the server has gone the same setup installs,
# and its three Windows Help values survive a later server start, a registry
# change through Wine and the server's exit (the server then saves its copy
# of the registry over the hive files).
#   SETUP_LINUX=path   the Linux program to run (default: built here)
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/wine/common.sh
wine_begin server
wine_need_setup_linux
wine_new_prefix "$work/prefix"
server=/usr/lib/wine/wineserver

# Every file, folder and link of the hives and drive_c, with its content's
# hash and its modification time.
state() {
  (cd "$WINEPREFIX" && find system.reg user.reg drive_c -printf '%p %y %l %T@\n' | sort &&
     find system.reg user.reg drive_c -type f -print0 | sort -z | xargs -0 sha256sum)
}
# The setup as a user runs it from a terminal; its exit code in $work/exit.
run_setup() {
  set +e
  (cd "$work" && printf 'y\na\n' | DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= PAGER= \
     "$SETUP_LINUX" >"$work/$1.log" 2>&1)
  echo $? >"$work/exit"
  set -e
}
help_values() {
  "$WINE" reg query 'HKLM\Software\Microsoft\Windows\Help' /reg:32 2>/dev/null | tr -d '\r' |
    grep -ci 'tavrad.*REG_SZ' || true
}

# A Wine program changed the registry while the server runs.
$server -p600
"$WINE" reg add 'HKCU\Software\ServerCheck' /v Before /d 1 /f >/dev/null
# The server saves what changed within 30 s; its own save must not be taken
# for ours, so the state is taken after it.
for _ in $(seq 60); do grep -q '"Before"="1"' "$WINEPREFIX/user.reg" && break; sleep 1; done
check "Debian's layout: no wineserver file in the prefix" '[ -s "$WINEPREFIX/wineserver" ]'
state >"$work/before"
run_setup refused
check "refused run: exit code $(cat "$work/exit"), expected 1" '[ "$(cat "$work/exit")" = 1 ]'
check "refused run: no word of the server (see refused.log)" \
  'grep -q "wineserver -k" "$work/refused.log" && grep -q "start the setup again" "$work/refused.log"'
state >"$work/after"
check "refused run changed the prefix" 'diff "$work/before" "$work/after"'

$server -k
$server -w
run_setup installed
check "run after the server: exit code $(cat "$work/exit")" '[ "$(cat "$work/exit")" = 0 ]'
check "three Help values in system.reg" \
  '[ "$(grep -ci "^\"tavrad[345]\.hlp\"=" "$WINEPREFIX/system.reg")" = 3 ]'

# A later server saves its own copy of the registry: the values must be in it.
$server -p600
"$WINE" reg add 'HKCU\Software\ServerCheck' /v After /d 2 /f >/dev/null
$server -k
$server -w
check "Help values after the server's save: $(grep -ci '^"tavrad[345]\.hlp"=' "$WINEPREFIX/system.reg")" \
  '[ "$(grep -ci "^\"tavrad[345]\.hlp\"=" "$WINEPREFIX/system.reg")" = 3 ]'
check "the server's own change was saved" 'grep -q "\"After\"=\"2\"" "$WINEPREFIX/user.reg"'
check "Wine reads three Help values" '[ "$(help_values)" = 3 ]'
$server -w
[ $fail = 0 ] && echo "PASS: a running Wine server stops the setup; its values survive the next server"
exit $fail
