#!/usr/bin/env bash
# One entry point for a newcomer and for CI.
#   ./build.sh run    install what is missing, build, run the setup with its
#                     shipped payload into a throw-away prefix under build/
#   ./build.sh test   install what is missing, build, run every test (the
#                     Windows build under Wine included)
#   ./build.sh windows [i686|x86_64]
#                     build the Windows setup.exe (tools/build-windows.sh)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build g++ pkg-config
  zlib1g-dev libdeflate-dev libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev
  liblnk-utils strace xvfb xauth xdotool
  clang libclang-rt-14-dev
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Wait for another package manager run instead of failing on its lock.
  local wait=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${wait[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

# Builds the given targets, or everything.
build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build ${1:+--target "$@"}
}

case "${1:-}" in
  run)
    install_missing
    # The setup program alone (stub, mksetup, Qt module, payload), not the tests.
    build setup
    rm -rf build/prefix
    echo "Installing into the throw-away prefix build/prefix"
    WINEPREFIX="$PWD/build/prefix" build/bin/setup
    ;;
  test)
    install_missing
    build
    # The fuzz run and the Windows build's checks under Wine first, so that
    # CTest's summary closes the output. The fuzz run (its build too) is one
    # process at a time, so it runs beside the Wine checks, much of whose
    # time is waiting; its output follows theirs. SETUP_SKIP_WINE=1 leaves
    # Wine out for a quicker local run.
    tests/fuzz.sh >build/fuzz.log 2>&1 &
    fuzz=$!
    wine=0
    if [ "${SETUP_SKIP_WINE:-0}" != 1 ]; then
      tests/wine/run-all.sh 2>&1 | tee build/wine.log || wine=$?
    fi
    fuzzed=0
    wait "$fuzz" || fuzzed=$?
    cat build/fuzz.log
    [ "$fuzzed" = 0 ] || { echo "The fuzz run failed" >&2; exit 1; }
    if [ "$wine" != 0 ]; then
      # Said again after the fuzz run's long output, so that the end of the
      # output, which is often all that is kept of a run, shows what failed.
      awk '/^=== .*: (passed|FAILED) \([0-9]+ s\)$/ { if ($0 ~ /FAILED/) print section "\n" $0; inside = 0; next }
           inside { section = section "\n" $0; next }
           /^=== / { inside = 1; section = $0 }' build/wine.log | tail -n 150
      grep -E '^(failed: |wine: )' build/wine.log
      exit 1
    fi
    ctest --test-dir build --output-on-failure -j2
    ;;
  windows)
    shift
    exec tools/build-windows.sh "$@"
    ;;
  *)
    echo "usage: $0 run|test|windows [i686|x86_64]" >&2
    exit 2
    ;;
esac
