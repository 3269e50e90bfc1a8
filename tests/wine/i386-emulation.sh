#!/usr/bin/env bash
# Wine's 32-bit half on a host whose kernel refuses 32-bit x86 code: qemu's
# user-mode emulator is registered for 32-bit x86 programs in the binfmt_misc
# of a private user namespace (Linux 6.7 and later give each user namespace
# its own), so only the commands started through "run" see it. The host's
# binfmt_misc is never touched.
#   tests/wine/i386-emulation.sh install
#       (root) Wine's 32-bit half (wine32:i386, with the i386 architecture)
#       and a static qemu-i386 of 8.1 or later, unpacked into
#       build-windows/i386-emulation/ (earlier ones ignore
#       MAP_FIXED_NOREPLACE, which makes every 32-bit Wine process take
#       minutes). Also writes the launchers build-windows/i386-emulation/wine
#       and wine64: Wine's 32-bit and 64-bit loaders under the emulation.
#   tests/wine/i386-emulation.sh run COMMAND [ARG...]
#       runs COMMAND with the emulation; it and what it starts run 32-bit
#       x86 programs through qemu-i386.
#   tests/wine/i386-emulation.sh check
#       exit 0 when "run" works here; else says why on standard error.
#   tests/wine/i386-emulation.sh native
#       exit 0 when this kernel runs 32-bit x86 programs itself.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
dir="$(cd "$here/../.." && pwd)/build-windows/i386-emulation"
qemu="$dir/qemu-i386"

# A 91-byte 32-bit x86 program that only calls exit(0) through int 0x80.
write_probe() {
  printf '\177ELF\1\1\1\0\0\0\0\0\0\0\0\0\2\0\3\0\1\0\0\0\124\200\4\010\64\0\0\0\0\0\0\0\0\0\0\0\64\0\40\0\1\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\200\4\010\0\200\4\010\133\0\0\0\133\0\0\0\5\0\0\0\0\020\0\0\061\333\061\300\100\315\200' >"$1"
  chmod +x "$1"
}

# qemu's version in a qemu-user package of the system's sources ("" if none).
candidate() { apt-cache "$@" policy qemu-user 2>/dev/null | sed -n 's/^ *Candidate: //p' | grep -v '(none)' || true; }

# The archive address the system's apt sources give for suite $1.
archive_uri() {
  apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' |
    awk -v s="$1" '$2 == s { print $1; exit }'
}

# Downloads a qemu-user package of 8.1 or later into the current folder: the
# system's own suite's where it is new enough, else its backports suite's,
# read through a sources list and package lists of our own so that the
# system's apt configuration is left as it was. The archive's address is the
# one the system's sources give for its own suite.
download_qemu() {
  local codename version
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  version="$(candidate)"
  if [ -n "$version" ] && dpkg --compare-versions "${version#*:}" ge 8.1; then
    apt-get -q -o APT::Sandbox::User=root download qemu-user
    return
  fi
  local uri
  uri="$(archive_uri "$codename")"
  # The system's package lists may not have been fetched yet.
  if [ -z "$uri" ] && $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq; then
    uri="$(archive_uri "$codename")"
  fi
  if [ -z "$codename" ] || [ -z "$uri" ]; then
    echo "i386 emulation: the system's apt sources name no archive for its own suite" >&2
    return 1
  fi
  local apt="$dir/apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  echo "deb $uri $codename-backports main" >"$apt/sources.list"
  local private=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
                 -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
                 -o APT::Architectures="$(dpkg --print-architecture)")
  apt-get -qq "${private[@]}" update
  version="$(candidate "${private[@]}")"
  if [ -z "$version" ] || ! dpkg --compare-versions "${version#*:}" ge 8.1; then
    echo "i386 emulation: no qemu-user of 8.1 or later in $codename or $codename-backports" \
      "(found '${version}')" >&2
    return 1
  fi
  apt-get -q "${private[@]}" -o APT::Sandbox::User=root download qemu-user
}

install() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  local wait=(-o DPkg::Lock::Timeout=600)
  if ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
    echo "Installing Wine's 32-bit half (wine32:i386)"
    dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
    $sudo apt-get "${wait[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -qq --no-install-recommends \
      wine32:i386
  fi
  if [ ! -x "$qemu" ]; then
    echo "Unpacking qemu-i386 into $dir"
    mkdir -p "$dir/download"
    rm -f "$dir/download/"*.deb
    (cd "$dir/download" && download_qemu)
    dpkg-deb --fsys-tarfile "$dir/download/"qemu-user_*.deb | tar -x -O ./usr/bin/qemu-i386 >"$qemu.new"
    chmod 755 "$qemu.new"
    mv "$qemu.new" "$qemu"
    rm -rf "$dir/download" "$dir/apt"
  fi
  # The commands the Wine scripts start Wine with: each loader, so that
  # what it starts of the other kind runs too. Replaced whole, never
  # rewritten in place while a shell may be reading it.
  local loader
  for loader in wine wine64; do
    printf '#!/bin/sh\nexec "%s" run /usr/lib/wine/%s "$@"\n' "$here/i386-emulation.sh" "$loader" \
      >"$dir/$loader.new"
    chmod 755 "$dir/$loader.new"
    mv "$dir/$loader.new" "$dir/$loader"
  done
  "$qemu" --version | sed -n 1p
}

# binfmt_misc's entry for 32-bit x86 ELF programs: class 32-bit, little
# endian, version 1, an executable or shared object (type 2 or 3), machine
# i386. Flag F opens the emulator now, so that it runs whatever the mount
# namespace of the program started later.
register() {
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf ':i386:M::%s:%s:%s:F\n' "$magic" "$mask" "$qemu" >/proc/sys/fs/binfmt_misc/register
}

installed() {
  [ -x "$qemu" ] && return 0
  echo "i386 emulation: not installed (tests/wine/i386-emulation.sh install)" >&2
  return 1
}

run() {
  installed || return 1
  # The namespace's root mounts its binfmt_misc and registers the emulator;
  # the command then runs in a namespace nested in it as the user who called
  # (whose binfmt_misc is its parent's), so that Wine's per-user server
  # folder is the same inside and out.
  exec unshare --user --map-root-user --mount --fork -- \
    "$here/i386-emulation.sh" enter "$(id -u)" "$(id -g)" "$@"
}

enter() {
  local uid="$1" gid="$2"
  shift 2
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  register
  if [ "$uid" = 0 ]; then exec "$@"; fi
  exec unshare --user --map-user="$uid" --map-group="$gid" -- "$@"
}

# Runs the probe program through "$@" (nothing: natively); its errors go to
# standard error.
probe() {
  local program
  program="$(mktemp)"
  write_probe "$program"
  local ok=0
  "$@" "$program" || ok=1
  rm -f "$program"
  return $ok
}

check() {
  installed || return 1
  local err
  if ! err="$(probe "$here/i386-emulation.sh" run 2>&1)"; then
    echo "i386 emulation: cannot run a 32-bit program (needs Linux 6.7 or later with user" \
      "namespaces; this is $(uname -r)): $err" >&2
    return 1
  fi
}

case "${1:-}" in
  # Checks running side by side each ask for it: one at a time, or one
  # would move away the new launcher another is writing.
  install) mkdir -p "$dir" && { flock 9 && install; } 9>"$dir/install.lock" ;;
  run) shift; run "$@" ;;
  enter) shift; enter "$@" ;;
  check) check ;;
  native) probe 2>/dev/null ;;
  *) echo "usage: $0 install|run COMMAND [ARG...]|check|native" >&2; exit 2 ;;
esac
