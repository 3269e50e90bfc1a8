#!/usr/bin/env bash
# Runs setup.exe under Wine in a new prefix on a virtual display, its windows
# answered as a user would (wine_run_answered). Then checks the run: exit
# code 0, every file of every module installed byte for byte, the links made,
# the work folder gone.
#   SETUP_EXE=path   run that program instead of building one
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/wine/common.sh
wine_begin install
wine_need_setup_exe
wine_new_prefix "$work/prefix"
wine_run_answered "$SETUP_EXE" "$work"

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
