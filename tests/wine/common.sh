# Shared by the Wine scripts (sourced): installs Wine when missing, picks the
# build that Wine can run here, and sets up a throw-away prefix.
#   SETUP_ARCH   i686 or x86_64; by default i686 when this host runs 32-bit
#                code, else x86_64 (a kernel without 32-bit support cannot
#                start Wine's 32-bit loader).

wine_install() {
  local missing=()
  for p in wine wine64 xvfb xauth xdotool; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    missing+=(wine32:i386)
  elif ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
    missing+=(wine32:i386)
  fi
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

wine_pick_arch() {
  if [ -z "${SETUP_ARCH:-}" ]; then
    if /usr/lib/wine/wine --version >/dev/null 2>&1; then SETUP_ARCH=i686; else SETUP_ARCH=x86_64; fi
  fi
  case "$SETUP_ARCH" in
    i686) WINE_BUILD=build-windows/i686; WINE=/usr/lib/wine/wine ;;
    x86_64) WINE_BUILD=build-windows/x86_64; WINE=/usr/lib/wine/wine64 ;;
    *) echo "SETUP_ARCH must be i686 or x86_64" >&2; return 2 ;;
  esac
  echo "Windows build: $SETUP_ARCH ($WINE_BUILD), run by $WINE"
}

# A new prefix at $1 (removed first). Non-ASCII file names need a UTF-8
# locale for Wine's host names; LANG=C would refuse them.
wine_new_prefix() {
  export WINEPREFIX="$1" WINEDEBUG=-all LC_ALL=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
  rm -rf "$WINEPREFIX"
  "$WINE" wineboot --init >/dev/null 2>&1 || true
  # Wine's 32-bit half writes the 32-bit view's program-files folder; where
  # it cannot run, the value a 32-bit-capable prefix has is set here, or the
  # program would install below the root of the current drive.
  local view='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion'
  if [ "$SETUP_ARCH" = x86_64 ] && ! "$WINE" reg query "$view" /v ProgramFilesDir >/dev/null 2>&1; then
    "$WINE" reg add "$view" /v ProgramFilesDir /d 'C:\Program Files (x86)' /f >/dev/null 2>&1
  fi
  /usr/lib/wine/wineserver -w
}
