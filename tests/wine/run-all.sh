#!/usr/bin/env bash
# Every check of the Windows build under Wine: installs what they need when
# missing, builds the host tools, setup.exe and the two Windows test programs
# once for each column, then runs the platform layer's tests, the Win32
# front end's test, the answered installation, the cross-check against the
# Linux program, the Linux program against a running Wine server, the
# administrator's options, the check that no run writes outside the prefix,
# and a publisher's setup made by mksetup --windows. The shipped 32-bit
# build is the first column; the 64-bit build of the same sources, the one
# the checks fall back to where the 32-bit one cannot run, is the second,
# whose checks run beside the first column's.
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


# Each step's output goes to a log of its own, shown whole when the step ends
# (the lanes below would otherwise mix their lines); its result, one line,
# goes to its lane's .result file in $results.
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
step() {
  local lane="$1" name="$2" begin log status
  shift 2
  log="$results/${name//[^a-zA-Z0-9]/-}.log"
  begin=$(date +%s)
  touch "$results/$lane.started"
  if "$@" >"$log" 2>&1; then
    status=passed
    # The prefixes a passed check made are of no more use, and with Wine's
    # 32-bit half each is over 1 GB (a whole run left 33 GB); a failed
    # check's stay to be looked at. A lane's steps run one after another in
    # its own work folder, so what there is newer than the step's start is
    # the step's own.
    [ -z "${WINE_WORK:-}" ] || find "$WINE_WORK" -mindepth 1 -maxdepth 1 -name 'wine-*' \
      -newer "$results/$lane.started" -exec rm -rf {} +
  else
    status=FAILED
  fi
  echo "$status $name" >>"$results/$lane.result"
  {
    flock 9
    echo "=== $name"
    cat "$log"
    echo "=== $name: $status ($(($(date +%s) - begin)) s)"
  } 9>>"$results/output.lock"
}
build() {
  SETUP_WINE_CHECKS=1 SETUP_WINDOWS_TARGETS="setup win32_platform_test win32_front_end_test" \
    tools/build-windows.sh "$SETUP_ARCH" &&
    flock build-windows/host.lock cmake --build build-windows/host --target setup
}
# One lane of checks, run one after another. A lane has a work folder and
# a temporary folder of its own: Debian's Wine keeps a prefix's server in a
# folder there, by a name that every copy of one prefix shares. The first
# column's checks run in two lanes side by side; the second column, the
# 64-bit build, repeats in one lane only those where it differs from the
# first: it asks the registry for the 32-bit view itself. The rest is the
# same sources or the same Linux program.
checks() {
  local column="$1" lane="$2"
  export SETUP_ARCH="$column" WINE_WORK="$PWD/build-windows/$column/$lane"
  export TMPDIR="$WINE_WORK/tmp"
  wine_pick_arch >/dev/null
  mkdir -p "$TMPDIR"
  local exe="$PWD/$WINE_BUILD/bin/setup.exe" linux="$PWD/build-windows/host/bin/setup"
  local id="$column-$lane"
  case "$lane" in
    registry)
      step "$id" "$column: platform layer" tests/wine/platform.sh
      step "$id" "$column: installation" env SETUP_EXE="$exe" tests/wine/install.sh
      step "$id" "$column: cross-check" env SETUP_EXE="$exe" SETUP_LINUX="$linux" \
        tests/wine/crosscheck.sh
      step "$id" "$column: options, install then uninstall" env SETUP_EXE="$exe" \
        SETUP_LINUX="$linux" tests/wine/options.sh
      [ "$column" != "${columns[0]}" ] || step "$id" "$column: running Wine server" \
        env SETUP_LINUX="$linux" tests/wine/server.sh
      ;;
    desktop)
      step "$id" "$column: Win32 front end" \
        env WIN32_UI_TEST="$WINE_BUILD/tests/win32_front_end_test.exe" frontend/win32/wine_test.sh
      step "$id" "$column: nothing outside the prefix" env SETUP_EXE="$exe" \
        SETUP_LINUX="$linux" tests/wine/outside.sh
      step "$id" "$column: removed through wine uninstaller" env SETUP_EXE="$exe" \
        SETUP_LINUX="$linux" tests/wine/uninstaller.sh
      # A publisher's setup, made by mksetup --windows from another payload.
      step "$id" "$column: mksetup --windows" \
        env SETUP_STUB_EXE="$PWD/$WINE_BUILD/bin/setup-stub.exe" tests/wine/mksetup.sh
      ;;
  esac
}

begin=$(date +%s)
# Each column's checks start as soon as its build is done: the second
# column's build runs beside the first column's checks, much of whose time
# is spent waiting (on Wine's server to end, on windows to appear, on a
# pause), and then its checks run beside them too.
for column in "${columns[@]}"; do
  export SETUP_ARCH="$column"
  wine_pick_arch
  step build "$column: build" build
  if ! grep -qx "FAILED $column: build" "$results/build.result"; then
    checks "$column" registry &
    [ "$column" != "${columns[0]}" ] || checks "$column" desktop &
  fi
done
wait
# Where the checks had to use the 64-bit build, the 32-bit program that
# ships is still built, so that it cannot stop building unnoticed.
if [ "${columns[0]}" != i686 ]; then
  step build "build of the shipped 32-bit setup.exe" tools/build-windows.sh i686
fi
passed=$(cat "$results"/*.result 2>/dev/null | grep -c '^passed ')
failed=$(cat "$results"/*.result 2>/dev/null | grep -c '^FAILED ')
[ "$failed" = 0 ] || cat "$results"/*.result | sed -n 's/^FAILED /failed: /p'
echo "($(($(date +%s) - begin)) s)"
skipped=""
if [ -n "${WINE_NOTE:-}" ]; then
  echo "NOTE: the shipped 32-bit setup.exe was NOT run under Wine: $WINE_NOTE"
  skipped=", 1 skipped"
fi
echo "wine: $passed passed, $failed failed$skipped"
[ "$failed" = 0 ]
