#!/usr/bin/env bash
# Builds the Win32 front end's test and runs it under Wine in a new prefix on
# a virtual X display. Wine draws a desktop of its own there, so that windows
# are activated and take the focus as on Windows; on a bare X server without
# a window manager they are not, and each hidden window costs a 2 s wait.
#   WIN32_UI_TEST=path   run that test program instead of building one
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/wine/common.sh
wine_begin win32-front-end
test_exe="${WIN32_UI_TEST:-}"
if [ -z "$test_exe" ]; then
  SETUP_WINE_CHECKS=1 SETUP_WINDOWS_TARGETS=win32_front_end_test \
    tools/build-windows.sh "$SETUP_ARCH" >/dev/null
  test_exe="$WINE_BUILD/tests/win32_front_end_test.exe"
fi
wine_new_prefix "$work/prefix"
"$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
"$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w
xvfb-run -a -s "-screen 0 1024x768x24" "$WINE" "$test_exe" "$@"
