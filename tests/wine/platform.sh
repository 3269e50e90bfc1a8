#!/usr/bin/env bash
# Builds the Windows platform layer's tests and runs them under Wine in a new
# prefix: the file-system contract that the posix layer also passes, the
# registry and its 32-bit view, resources, the shell's link object read back
# by our link reader, the system's profile reader against ours, and host links
# planted below a folder of the prefix.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/wine/common.sh
wine_begin platform
SETUP_WINE_CHECKS=1 SETUP_WINDOWS_TARGETS=win32_platform_test tools/build-windows.sh "$SETUP_ARCH" >/dev/null
wine_new_prefix "$work/prefix"
# Host links below a folder of the prefix, as a user or an intruder plants
# them: one out, one out through "..", one that stays inside, one dangling.
links="$WINEPREFIX/drive_c/leads"
outside="$work/outside"
mkdir -p "$links/inside" "$outside"
ln -s "$outside" "$links/out"
ln -s ../../../outside "$links/up"
ln -s "$links/inside" "$links/back"
ln -s "$outside/missing" "$links/dangling"
export SETUP_LINKS_FOLDER='C:\leads'
# A full disk: a small file system mounted at a folder of the prefix, in a
# mount namespace of the run's own (where one can be had; the test is
# skipped otherwise).
full=(env)
if unshare -rm true 2>/dev/null; then
  mkdir -p "$WINEPREFIX/drive_c/full"
  full=(unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs "$WINEPREFIX/drive_c/full" && exec "$@"' sh
        env 'SETUP_FULL_FOLDER=C:\full')
fi
# Wine's message texts are its own ("Sharing violation." where Windows says
# "The process cannot access the file because it is being used by another
# process."), so the contract's check of that exact text is left out here.
"${full[@]}" "$WINE" "$WINE_BUILD/bin/win32_platform_test.exe" --gtest_filter='-*ShareModes*' "$@"
