#!/usr/bin/env bash
# Every check of the Windows build under Wine, one after the other: installs
# what they need when missing, builds the host tools, setup.exe and the two
# Windows test programs once, then runs the platform layer's tests, the Win32
# front end's test, the answered installation, the cross-check against the
# Linux program, the Linux program against a running Wine server, the
# administrator's options, the check that no run writes outside the prefix,
# and a publisher's setup made by mksetup --windows. The shipped 32-bit
# build first; then, as a second column, the 64-bit build of the same
# sources, the one the checks fall back to where the 32-bit one cannot run.
# Closes with "wine: N passed, N failed"; exits non-zero on any failure.
#   SETUP_ARCH   as in common.sh; given, only that build is checked
set -uo pipefail
cd "$(dirname "$0")/../.."
. tests/wine/common.sh
given="${SETUP_ARCH:-}"
wine_pick_arch >/dev/null || exit 2
wine_install || { echo "wine: 0 passed, 1 failed (installing Wine)"; exit 1; }
columns=("$SETUP_ARCH")
[ -n "$given" ] || [ "$SETUP_ARCH" != i686 ] || columns+=(x86_64)

passed=0 failed=0 failures=()
started="$(mktemp)"
trap 'rm -f "$started"' EXIT
step() {
  local name="$1" begin
  shift
  echo "=== $name"
  begin=$(date +%s)
  touch "$started"
  if "$@"; then
    passed=$((passed + 1))
    echo "=== $name: passed ($(($(date +%s) - begin)) s)"
    # The prefixes a passed check made are of no more use, and with Wine's
    # 32-bit half each is over 1 GB (a whole run left 33 GB); a failed
    # check's stay to be looked at.
    find build-windows -mindepth 2 -maxdepth 2 -name 'wine-*' -newer "$started" \
      -exec rm -rf {} +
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
for column in "${columns[@]}"; do
  export SETUP_ARCH="$column"
  wine_pick_arch
  # A second column, the 64-bit build, repeats only the checks where it
  # differs from the first: it asks the registry for the 32-bit view itself.
  # The rest is the same sources or the same Linux program.
  whole=true
  [ "$column" = "${columns[0]}" ] || whole=false
  before=$failed
  step "$column: build" build
  [ $failed = "$before" ] || continue
  step "$column: platform layer" tests/wine/platform.sh
  ! $whole || step "$column: Win32 front end" \
    env WIN32_UI_TEST="$WINE_BUILD/tests/win32_front_end_test.exe" frontend/win32/wine_test.sh
  step "$column: installation" env SETUP_EXE="$PWD/$WINE_BUILD/bin/setup.exe" tests/wine/install.sh
  step "$column: cross-check" env SETUP_EXE="$PWD/$WINE_BUILD/bin/setup.exe" \
    SETUP_LINUX="$PWD/build-windows/host/bin/setup" tests/wine/crosscheck.sh
  ! $whole || step "$column: running Wine server" \
    env SETUP_LINUX="$PWD/build-windows/host/bin/setup" tests/wine/server.sh
  step "$column: options, install then uninstall" env SETUP_EXE="$PWD/$WINE_BUILD/bin/setup.exe" \
    SETUP_LINUX="$PWD/build-windows/host/bin/setup" tests/wine/options.sh
  ! $whole || step "$column: nothing outside the prefix" \
    env SETUP_EXE="$PWD/$WINE_BUILD/bin/setup.exe" SETUP_LINUX="$PWD/build-windows/host/bin/setup" \
    tests/wine/outside.sh
  # A publisher's setup, made by mksetup --windows from another payload.
  ! $whole || step "$column: mksetup --windows" \
    env SETUP_STUB_EXE="$PWD/$WINE_BUILD/bin/setup-stub.exe" tests/wine/mksetup.sh
done
# Where the checks had to use the 64-bit build, the 32-bit program that
# ships is still built, so that it cannot stop building unnoticed.
if [ "${columns[0]}" != i686 ]; then
  step "build of the shipped 32-bit setup.exe" tools/build-windows.sh i686
fi
[ $failed = 0 ] || printf 'failed: %s\n' "${failures[@]}"
echo "($(($(date +%s) - begin)) s)"
skipped=""
if [ -n "${WINE_NOTE:-}" ]; then
  echo "NOTE: the shipped 32-bit setup.exe was NOT run under Wine: $WINE_NOTE"
  skipped=", 1 skipped"
fi
echo "wine: $passed passed, $failed failed$skipped"
[ $failed = 0 ]
