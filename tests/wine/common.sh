# Shared by the Wine scripts (sourced): picks the build that Wine can run
# here, installs Wine when missing, sets up a throw-away prefix and runs
# setup.exe with its windows answered.
#   SETUP_ARCH   i686 or x86_64; by default i686 (the program that ships),
#                natively where this host runs 32-bit code, else under the
#                emulation of tests/wine/i386-emulation.sh; x86_64, with a
#                note saying why, where neither can be had.

WINE_SUDO=""
[ "$(id -u)" -eq 0 ] || WINE_SUDO=sudo

# Wine's 32-bit half (wine32:i386) where the i686 build is run natively (the
# emulation installs it itself).
wine_install() {
  [ -n "${SETUP_ARCH:-}" ] || wine_pick_arch >/dev/null
  local missing=()
  for p in wine wine64 xvfb xauth xdotool liblnk-utils file; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ "$SETUP_ARCH" = i686 ]; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      $WINE_SUDO dpkg --add-architecture i386
      missing+=(wine32:i386)
    elif ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
      missing+=(wine32:i386)
    fi
  fi
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  $WINE_SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $WINE_SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
}

# Where Wine's loaders are started from: /usr/lib/wine natively, or the
# emulation's launchers where this kernel refuses 32-bit code. Sets
# WINE_LOADERS, or WINE_NOTE with the reason and returns non-zero when Wine's
# 32-bit half cannot run here. Asked once per script.
wine_find_loaders() {
  [ -z "${WINE_LOADERS:-}" ] || return 0
  [ -z "${WINE_NOTE:-}" ] || return 1
  local emulation=tests/wine/i386-emulation.sh why=""
  if "$emulation" native; then
    WINE_LOADERS=/usr/lib/wine
    return 0
  fi
  if "$emulation" install >&2 && why="$("$emulation" check 2>&1)"; then
    WINE_LOADERS="$PWD/build-windows/i386-emulation"
    return 0
  fi
  WINE_NOTE="this kernel refuses 32-bit code, and its emulation could not be set up${why:+: $why}"
  return 1
}

wine_pick_arch() {
  if [ -z "${SETUP_ARCH:-}" ]; then
    if wine_find_loaders; then
      SETUP_ARCH=i686
    else
      SETUP_ARCH=x86_64
    fi
  fi
  case "$SETUP_ARCH" in
    i686)
      if ! wine_find_loaders; then
        echo "The 32-bit setup.exe cannot run here: $WINE_NOTE" >&2
        return 2
      fi
      WINE_BUILD=build-windows/i686 WINE="$WINE_LOADERS/wine" ;;
    x86_64)
      # Even so, a prefix gets Wine's 32-bit half where it can run.
      local loaders=/usr/lib/wine
      ! wine_find_loaders || loaders="$WINE_LOADERS"
      WINE_BUILD=build-windows/x86_64 WINE="$loaders/wine64" ;;
    *) echo "SETUP_ARCH must be i686 or x86_64" >&2; return 2 ;;
  esac
  echo "Windows build: $SETUP_ARCH ($WINE_BUILD), run by $WINE"
  [ -z "${WINE_NOTE:-}" ] || echo "NOTE: the shipped 32-bit setup.exe is NOT run: $WINE_NOTE"
}

# SETUP_EXE, the Windows program: built here unless it names one.
wine_need_setup_exe() {
  if [ -z "${SETUP_EXE:-}" ]; then
    tools/build-windows.sh "$SETUP_ARCH" >/dev/null
    SETUP_EXE="$PWD/$WINE_BUILD/bin/setup.exe"
  fi
}

# SETUP_LINUX, the Linux program: unless it names one, the host build that
# made mksetup for the Windows build, without Qt (the terminal front end is
# the one run here).
wine_need_setup_linux() {
  if [ -z "${SETUP_LINUX:-}" ]; then
    [ -d build-windows/host ] || tools/build-windows.sh "$SETUP_ARCH" >/dev/null
    flock build-windows/host.lock cmake --build build-windows/host --target setup >/dev/null
    SETUP_LINUX="$PWD/build-windows/host/bin/setup"
  fi
}

# Opens a check named $1: installs Wine when missing, picks the build, and
# makes the check's work folder $work anew (wine-$1 in $WINE_WORK, by
# default build-windows/<arch>; or $2 when given) with a scratch folder in it
# to start programs from, outside
# any prefix. A Wine server the check leaves is ended on exit, and `check`
# and `report` count its failures in $fail. A command that ends the check
# through `set -e` is named on stderr, with its line and status: without
# that, the check would end without a word.
wine_begin() {
  wine_install
  wine_pick_arch
  work="${2:-${WINE_WORK:-$PWD/$WINE_BUILD}/wine-$1}"
  rm -rf "$work" && mkdir -p "$work/scratch"
  fail=0
  trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
  # (Only where set -e is on: a check may switch it off around a run
  # expected to fail.)
  trap 'wine_status=$?; [[ $- != *e* ]] ||
    echo "FAIL: ${BASH_SOURCE[0]##*/} line $LINENO: status $wine_status from: $BASH_COMMAND" >&2' ERR
}

# A failure of the check, told on stderr and counted.
report() { echo "FAIL: $*" >&2; fail=1; }
# check DESCRIPTION CONDITION: the condition, evaluated, must hold.
check() { eval "$2" || report "$1"; }

# A new prefix at $1 (removed first), exactly as wineboot makes it: where
# Wine's 32-bit half is missing, its 32-bit view lacks ProgramFilesDir, and
# the program has to cope with that. Non-ASCII file names need a UTF-8
# locale for Wine's host names; LANG=C would refuse them.
# wineboot runs once per build and Wine version (over half a minute under the
# emulation) into build-windows/<arch>/prefix-made-by-wineboot, and every
# check gets a copy of what it made. Wine writes no path of the prefix into
# it, so a copy is the prefix wineboot would have made there.
# Wine's menu builder is switched off: for every link made in the Start menu
# it would write a desktop entry into the host user's home.
wine_new_prefix() {
  export WINEPREFIX="$1" WINEDEBUG=-all LC_ALL=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  local made="$PWD/$WINE_BUILD/prefix-made-by-wineboot" version
  version="$SETUP_ARCH $WINE $(dpkg-query -W -f='${Version}' wine 2>/dev/null)"
  (
    flock 9
    if [ "$(cat "$made.version" 2>/dev/null)" != "$version" ]; then
      rm -rf "$made" "$made.version"
      WINEPREFIX="$made" "$WINE" wineboot --init >/dev/null 2>&1 || true
      WINEPREFIX="$made" /usr/lib/wine/wineserver -w
      [ -f "$made/system.reg" ] && echo "$version" >"$made.version"
    fi
  ) 9>"$made.lock"
  rm -rf "$WINEPREFIX"
  cp -a "$made" "$WINEPREFIX"
}

# Runs setup.exe ($1) under Wine in $WINEPREFIX on a new virtual display and
# answers its windows as a user would: Yes to the question, Accept to the
# licence, OK to the final report (each window found by its title, answered
# with Enter on its default button; the licence's title is
# SETUP_LICENSE_CAPTION, the suite's by default). Started from the scratch folder, outside
# the prefix: no path of the program may lead there. $2 is that folder; its "exit"
# holds the exit code and "wine.log" Wine's output. Any further arguments are
# the program's. Returns non-zero when the program did not end within
# SETUP_TIMEOUT seconds (180).
wine_run_answered() {
  local exe="$1" work="$2"
  shift 2
  rm -f "$work/exit" "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
  local xvfb=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  local display start result=0
  display=":$(cat "$work/display")"
  start=$(date +%s)
  if [ -f "$exe" ]; then echo "Running $(file "$exe") $*"; else echo "Running $exe $*"; fi
  (cd "$work" && DISPLAY="$display" "$WINE" "$exe" "$@"; echo $? >"$work/exit") \
    >"$work/wine.log" 2>&1 &
  local answered=() done_ids=" " w
  while [ ! -s "$work/exit" ]; do
    if [ $(($(date +%s) - start)) -gt "${SETUP_TIMEOUT:-180}" ]; then
      echo "FAIL: ${exe##*/} did not finish within ${SETUP_TIMEOUT:-180} s" >&2
      result=1
      break
    fi
    for w in $(DISPLAY="$display" xdotool search --onlyvisible \
                 --name "^(Setup|${SETUP_LICENSE_CAPTION:-Tavra Development License})\$" 2>/dev/null); do
      # Each window once: a second Enter would reach the next window's default
      # button (the installation window's Cancel).
      case "$done_ids" in *" $w "*) continue ;; esac
      done_ids+="$w "
      answered+=("$(DISPLAY="$display" xdotool getwindowname "$w")")
      DISPLAY="$display" xdotool windowfocus --sync "$w" 2>/dev/null || true
      DISPLAY="$display" xdotool key --window "$w" Return
      sleep 1
    done
    sleep 0.5
  done
  [ ${#answered[@]} -eq 0 ] || printf "Answered: %s\n" "${answered[@]}"
  echo "${exe##*/} ran $(($(date +%s) - start)) s"
  [ $result = 0 ] || /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w
  kill $xvfb 2>/dev/null || true
  wait $xvfb 2>/dev/null || true
  return $result
}

# A version-5 IDE in $WINEPREFIX, installed the Windows way: its key written
# through the 32-bit view by Wine's reg, and five help files of our own with
# line ends of each kind and a last line without one.
wine_add_ide5() {
  "$WINE" reg add 'HKLM\Software\Borland\Delphi\5.0' /v RootDir /t REG_SZ /d 'C:\IDE5\' /reg:32 /f \
    >/dev/null 2>&1
  local help="$WINEPREFIX/drive_c/IDE5/Help"
  mkdir -p "$help"
  printf ':Base ide5.hlp\r\n:Title IDE Help\r\n1 Starting\r\n2 First steps=start_1\r\n1 Library\r\n' \
    >"$help/Delphi5.toc"
  printf ':INCLUDE ide5.toc\r\n' >"$help/Delphi5.ohi"
  printf 'ide5.toc\nlib5.toc\n' >"$help/Delphi5.ohp"
  printf ':INDEX IDE 5=ide5.toc' >"$help/Delphi5.ohc"
  printf ':LINK ide5.hlp\r\n:LINK lib5.hlp\r\n' >"$help/Delphi5.ohl"
}

# A prefix's state as sorted lines: "F path sha256" for every file below
# drive_c, "R hive|key|name=data" for every registry value (the hives' time
# stamps and Wine's own "#" lines left out, continued lines joined).
prefix_snapshot() {
  (cd "$1/drive_c" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum |
     awk '{ h = $1; sub(/^[0-9a-f]+  \.\//, ""); print "F " $0 " " h }')
  local hive
  for hive in system.reg user.reg; do
    awk -v hive="$hive" '
      /^\[/ { key = $0; sub(/\][^]]*$/, "", key); sub(/^\[/, "", key); next }
      /^#/ || /^;/ || /^WINE REGISTRY/ || /^$/ { next }
      {
        line = $0
        while (line ~ /\\$/ && (getline more) > 0) { sub(/\\$/, "", line); sub(/^ +/, "", more); line = line more }
        print "R " hive "|" key "|" line
      }' "$1/$hive"
  done
}

# A folder's tree as sorted lines, below $1: "D path" for every folder,
# "L path -> target" for every symbolic link, and "F path sha256" for every
# file.
tree_snapshot() {
  (
    cd "$1" || exit
    find . -mindepth 1 -type d | sed 's|^\./|D |'
    find . -type l -printf 'L %P -> %l\n'
    find . -type f -print0 | xargs -0 -r sha256sum | awk '{ h = $1; sub(/^[0-9a-f]+  \.\//, ""); print "F " $0 " " h }'
  ) | LC_ALL=C sort
}
