#!/usr/bin/env bash
# Every check of the Windows build under Wine, one after the other: installs
# what they need when missing, builds the host tools, setup.exe and the two
# Windows test programs once, then runs the platform layer's tests, the Win32
# front end's test, the answered installation, the cross-check against the
# Linux program, the Linux program against a running Wine server, and the
# check that no run writes outside the prefix. Closes with "wine: N passed, N failed"; exits non-zero on any
# failure.
#   SETUP_ARCH   as in common.sh
set -uo pipefail
cd "$(dirname "$0")/../.."
. tests/wine/common.sh
wine_pick_arch || exit 2
wine_install || { echo "wine: 0 passed, 1 failed (installing Wine)"; exit 1; }

passed=0 failed=0 failures=()
step() {
  local name="$1" begin
  shift
  echo "=== $name"
  begin=$(date +%s)
  if "$@"; then
    passed=$((passed + 1))
    echo "=== $name: passed ($(($(date +%s) - begin)) s)"
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "=== $name: FAILED ($(($(date +%s) - begin)) s)"
  fi
}
build() {
  SETUP_WINE_CHECKS=1 SETUP_WINDOWS_TARGETS="setup win32_platform_test win32_front_end_test" \
    tools/build-windows.sh "$SETUP_ARCH" &&
    cmake --build build-windows/host --target setup
}

begin=$(date +%s)
step "build" build
if [ $failed = 0 ]; then
  step "platform layer" tests/wine/platform.sh
  step "Win32 front end" env WIN32_UI_TEST="$WINE_BUILD/tests/win32_front_end_test.exe" \
    frontend/win32/wine_test.sh
  step "installation" env SETUP_EXE="$PWD/$WINE_BUILD/bin/setup.exe" tests/wine/install.sh
  step "cross-check" env SETUP_EXE="$PWD/$WINE_BUILD/bin/setup.exe" \
    SETUP_LINUX="$PWD/build-windows/host/bin/setup" tests/wine/crosscheck.sh
  step "running Wine server" env SETUP_LINUX="$PWD/build-windows/host/bin/setup" \
    tests/wine/server.sh
  step "options, install then uninstall" env SETUP_EXE="$PWD/$WINE_BUILD/bin/setup.exe" SETUP_LINUX="$PWD/build-windows/host/bin/setup" tests/wine/options.sh
  step "nothing outside the prefix" env SETUP_EXE="$PWD/$WINE_BUILD/bin/setup.exe" \
    SETUP_LINUX="$PWD/build-windows/host/bin/setup" tests/wine/outside.sh
  # A publisher's setup, made by mksetup --windows from another payload.
  step "mksetup --windows" env SETUP_STUB_EXE="$PWD/$WINE_BUILD/bin/setup-stub.exe" \
    tests/wine/mksetup.sh
  # Where the checks had to use the 64-bit build, the 32-bit program that
  # ships is still built, so that it cannot stop building unnoticed.
  if [ "$SETUP_ARCH" != i686 ]; then
    step "build of the shipped 32-bit setup.exe" tools/build-windows.sh i686
  fi
fi
[ $failed = 0 ] || printf 'failed: %s\n' "${failures[@]}"
echo "($(($(date +%s) - begin)) s)"
echo "wine: $passed passed, $failed failed"
[ $failed = 0 ]
