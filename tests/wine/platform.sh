#!/usr/bin/env bash
# Builds the Windows platform layer's tests and runs them under Wine in a new
# prefix: the file-system contract that the posix layer also passes, the
# registry and its 32-bit view, resources, the shell's link object read back
# by our link reader, and the system's profile reader against ours.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/wine/common.sh
wine_install
wine_pick_arch
SETUP_WINE_CHECKS=1 SETUP_WINDOWS_TARGETS=win32_platform_test tools/build-windows.sh "$SETUP_ARCH" >/dev/null
wine_new_prefix "$PWD/$WINE_BUILD/wine-platform-prefix"
# Wine's message texts are its own ("Sharing violation." where Windows says
# "The process cannot access the file because it is being used by another
# process."), so the contract's check of that exact text is left out here.
"$WINE" "$WINE_BUILD/bin/win32_platform_test.exe" --gtest_filter='-*ShareModes*' "$@"
