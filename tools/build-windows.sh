#!/usr/bin/env bash
# Builds the Windows setup.exe from the same sources and payload/ folder as
# the Linux program, with MinGW-w64:
#   tools/build-windows.sh [i686|x86_64]
# i686 (the default) is the 32-bit program that ships: build-windows/i686/bin/setup.exe.
# x86_64 is the same program as a 64-bit executable, for Wine on hosts that
# cannot run 32-bit code: build-windows/x86_64/bin/setup.exe.
# The build makes the stub (bin/setup-stub.exe, the program without payload)
# and the host's mksetup (built in build-windows/host) attaches payload/ to it
# with --windows, as a publisher would. The 32-bit stub is also copied beside
# that mksetup, where `mksetup --windows` looks for it by default.
# SETUP_WINE_CHECKS=1 configures the platform tests (tests/wine/) too;
# SETUP_WINDOWS_TARGETS names what to build (default: setup).
set -euo pipefail
cd "$(dirname "$0")/.."

arch="${1:-i686}"
case "$arch" in
  i686) build=build-windows/i686; compiler=g++-mingw-w64-i686 ;;
  x86_64) build=build-windows/x86_64; compiler=g++-mingw-w64-x86-64 ;;
  *) echo "usage: $0 [i686|x86_64]" >&2; exit 2 ;;
esac

packages=(cmake ninja-build g++ zlib1g-dev "$compiler" libz-mingw-w64-dev)
[ "${SETUP_WINE_CHECKS:-0}" = 1 ] && packages+=(googletest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
fi

# The host build is shared by both Windows builds and by the Wine checks,
# which may run beside a build: one at a time in it.
mkdir -p build-windows
exec 8>build-windows/host.lock
flock 8
cmake -S . -B build-windows/host -G Ninja -DSETUP_WITH_QT=OFF -DSETUP_BUILD_TESTS=OFF \
  -DSETUP_BUILD_BENCH=OFF >/dev/null
cmake --build build-windows/host --target mksetup
exec 8>&-

checks=OFF
[ "${SETUP_WINE_CHECKS:-0}" = 1 ] && checks=ON
read -r -a targets <<<"${SETUP_WINDOWS_TARGETS:-setup}"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-$arch.cmake" \
  -DSETUP_HOST_MKSETUP="$PWD/build-windows/host/bin/mksetup" -DSETUP_WINE_CHECKS=$checks >/dev/null
cmake --build "$build" --target "${targets[@]}"
if [ "$arch" = i686 ] && [ -f "$build/bin/setup-stub.exe" ]; then
  flock build-windows/host.lock cp "$build/bin/setup-stub.exe" build-windows/host/bin/setup-stub.exe
fi
echo "Built ${targets[*]} in $build/bin"
