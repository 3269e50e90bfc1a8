#!/usr/bin/env bash
# Installs the shipped payload twice into the same starting prefix, holding a
# version-5 IDE: with the Windows setup.exe under Wine into prefix A, and with
# the Linux setup (terminal front end) into B, a copy of A made before. Wine
# is the referee: every difference between the two results fails the check,
# except those explained in tests/wine/README.md and listed in `explained`
# below.
#   SETUP_EXE=path     the Windows program to run (default: built here)
#   SETUP_LINUX=path   the Linux program to run (default: built here)
# For a setup of another payload than payload/ (tests/wine/mksetup.sh):
#   CROSSCHECK_ROOT    its install root below drive_c
#   CROSSCHECK_LINKS   its link folder below the user's Programs folder, then
#                      each link's file name, separated by '|'
#   CROSSCHECK_WORK    the folder to work in
#   CROSSCHECK_HELP    "none" for a setup without a help phase: then neither
#                      run may write a Help value or touch the IDE's files
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/wine/common.sh
wine_begin crosscheck "${CROSSCHECK_WORK:-}"
wine_need_setup_exe
wine_need_setup_linux
suite="${CROSSCHECK_ROOT:-Program Files (x86)/Tavra/Component Suite}"
IFS='|' read -r -a links <<<"${CROSSCHECK_LINKS:-Tavra/Component Suite|Help.lnk|License.lnk}"
A="$work/A" B="$work/B"

# --- The starting prefix: a fresh one with a version-5 IDE installed the
# Windows way, its key written through the 32-bit view by Wine's reg.
wine_new_prefix "$A"
wine_add_ide5
/usr/lib/wine/wineserver -w
cp -a "$A" "$B"

prefix_snapshot "$A" | LC_ALL=C sort >"$work/before"

# --- The two runs.
echo "Windows setup.exe under Wine into A"
WINEPREFIX="$A" wine_run_answered "$SETUP_EXE" "$work"
[ "$(cat "$work/exit")" = 0 ] || { echo "FAIL: setup.exe exit code $(cat "$work/exit")" >&2; exit 1; }
echo "Linux setup into B"
if ! printf 'y\na\n' | WINEPREFIX="$B" DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= PAGER= \
  "$SETUP_LINUX" >"$work/linux.log" 2>&1; then
  echo "FAIL: Linux setup failed:" >&2
  cat "$work/linux.log" >&2
  exit 1
fi

# --- What each run changed, as lines of its snapshot, "+" added, "-" gone.
changes() {
  prefix_snapshot "$1" | LC_ALL=C sort >"$work/after-$2"
  LC_ALL=C comm -3 "$work/before" "$work/after-$2" | sed 's/^\t/+ /; t; s/^/- /'
}
# What Wine itself changes in a prefix it runs in: the display driver's date
# stamp and its own bookkeeping under Software\Wine.
wine_own='^[-+] (R system.reg\|System\\\\CurrentControlSet\\\\Control\\\\Class\\\\|R user.reg\|Software\\\\Wine\\\\)'
changes "$A" A | grep -Ev "$wine_own" >"$work/changes-A" || true
changes "$B" B >"$work/changes-B"

# Differences known and explained in README.md, as patterns over the lines of
# the comparison below; anything else fails.
explained=(
  # Wine writes an item-ID list besides the link information; ours does not.
  '^.+\.lnk A: Contains a link target identifier$'
  # Any serial number is valid; Wine writes its volume's, ours a fixed one.
  '^.+\.lnk [AB]: Drive serial number: 0x[0-9a-f]{8}$'
  # Each build keeps a copy of itself beside the record, under its own name:
  # setup.exe, and the Linux program without an extension.
  '^change A: \+ F windows/Installer/[^/]+/[^/]+\.exe [0-9a-f]{64}$'
  '^change B: \+ F windows/Installer/[^/]+/[^/.]+ [0-9a-f]{64}$'
  # The installed-programs entry starts that copy: the Linux program with
  # --after-wine, so that Wine's uninstaller does not wait for it.
  '^change A: \+ R system\.reg\|.*\\Uninstall\\[^|]+\|"(Quiet)?UninstallString"=.*\.exe\\" --uninstall( --unattended)?"$'
  '^change B: \+ R system\.reg\|.*\\Uninstall\\[^|]+\|"(Quiet)?UninstallString"=.*\\" --after-wine --uninstall( --unattended)?"$'
  '^record A: value	.*\\Uninstall\\[^	]+	(Quiet)?UninstallString	.*\.exe" --uninstall( --unattended)?%00[[:space:]]*$'
  '^record B: value	.*\\Uninstall\\[^	]+	(Quiet)?UninstallString	.*" --after-wine --uninstall( --unattended)?%00[[:space:]]*$'
)
is_explained() {
  local e
  for e in "${explained[@]}"; do [[ "$1" =~ $e ]] && return 0; done
  return 1
}
compare() {
  local what="$1" a="$2" b="$3" line unexplained=0
  while IFS= read -r line; do
    if is_explained "$what $line"; then
      echo "explained: $what $line"
    else
      echo "DIFF: $what $line" >&2
      unexplained=1
    fi
  done < <(diff <(printf '%s\n' "$a") <(printf '%s\n' "$b") | grep '^[<>]' | sed 's/^</A:/; s/^>/B:/')
  [ $unexplained = 0 ] || fail=1
}

# Everything both runs changed in their prefixes: files (byte for byte by
# their hashes: the installed tree, the IDE's help files, the links) and
# registry values. The links' bytes are compared through lnkinfo below.
compare "change" "$(grep -v -e '\.lnk ' -e '/record\.txt ' "$work/changes-A")" \
  "$(grep -v -e '\.lnk ' -e '/record\.txt ' "$work/changes-B")"
compare "link files" "$(grep '\.lnk ' "$work/changes-A" | cut -d' ' -f1-3)" \
  "$(grep '\.lnk ' "$work/changes-B" | cut -d' ' -f1-3)"
# The installation's record: the same entries, but for the size and CRC it
# notes of each link, whose bytes differ as explained.
record_lines() {
  local record
  record="$(find "$work/$1/drive_c/windows/Installer" -name record.txt 2>/dev/null | sed -n 1p)"
  [ -n "$record" ] || { echo "no record"; return; }
  awk -F'\t' -v OFS='\t' '$1 == "written" && $2 ~ /\.lnk$/ { $3 = "-"; $4 = "-" } { print }' "$record"
}
compare "record" "$(grep '/record\.txt ' "$work/changes-A" | sed -E 's/ [0-9a-f]{64}$//')" \
  "$(grep '/record\.txt ' "$work/changes-B" | sed -E 's/ [0-9a-f]{64}$//')"
compare "record" "$(record_lines A)" "$(record_lines B)"

# The links as lnkinfo reads them: the target, the description and the
# working folder must agree, and every other field of the header and the
# link information too, but for the explained ones.
programs_rel="users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/${links[0]}"
lnk_fields() {
  lnkinfo "$1" 2>&1 | sed -E '/^lnkinfo /d; /^Link target identifier:/,$d; s/^[[:space:]]+//;
    s/[[:space:]]*:[[:space:]]*/: /; /^$/d'
}
# The path that the item-ID list spells, from its volume and file entries.
lnk_item_path() {
  lnkinfo "$1" 2>/dev/null | sed -n '/^Link target identifier:/,$p' |
    sed -En 's/^[[:space:]]*(Volume name|Name)[[:space:]]*: (.*)$/\2/p' | paste -sd'\\' | sed 's/\\\\/\\/'
}
for link in "${links[@]:1}"; do
  la="$A/drive_c/$programs_rel/$link" lb="$B/drive_c/$programs_rel/$link"
  if [ ! -f "$la" ] || [ ! -f "$lb" ]; then
    report "$link missing in A or B"
    continue
  fi
  fa="$(lnk_fields "$la")"
  fb="$(lnk_fields "$lb")"
  for field in 'Local path' 'Description' 'Working directory'; do
    va="$(printf '%s\n' "$fa" | grep "^$field: " || true)"
    vb="$(printf '%s\n' "$fb" | grep "^$field: " || true)"
    [ -n "$va" ] || report "$link: Wine's link has no $field"
    [ "$va" = "$vb" ] || report "$link: $field: Wine '$va', ours '$vb'"
  done
  # Wine's own item-ID list must lead to the same file, or it is no reference.
  path="$(printf '%s\n' "$fa" | sed -n 's/^Local path: //p')"
  [ "$(lnk_item_path "$la")" = "$path" ] || report "$link: Wine's item-ID list spells '$(lnk_item_path "$la")'"
  compare "$link" "$fa" "$fb"
done

# The three Windows Help values, as Wine reads them back from both prefixes'
# hives through the 32-bit view.
help_values() {
  WINEPREFIX="$1" "$WINE" reg query 'HKLM\Software\Microsoft\Windows\Help' /reg:32 2>/dev/null | tr -d '\r' |
    grep -i 'tavrad' | sort
  WINEPREFIX="$1" /usr/lib/wine/wineserver -w
}
ha="$(help_values "$A")"
hb="$(help_values "$B")"
help_count=3
[ "${CROSSCHECK_HELP:-}" = none ] && help_count=0
[ "$(printf '%s\n' "$ha" | grep -c REG_SZ)" = $help_count ] ||
  report "Wine's run wrote not $help_count Help values: $ha"
[ "$ha" = "$hb" ] || report "Help values: Wine '$ha', ours '$hb'"

# The 32-bit view: both runs read the same program-files folder and found the
# IDE where its 32-bit setup put it.
below="${suite#Program Files (x86)/}"
for p in A B; do
  [ -n "$(ls -A "$work/$p/drive_c/$suite" 2>/dev/null)" ] || report "$p: nothing installed below C:\\$suite"
  [ ! -e "$work/$p/drive_c/Program Files/${below%%/*}" ] || report "$p: installed below the 64-bit view's folder"
  if [ "${CROSSCHECK_HELP:-}" = none ]; then
    [ -z "$(grep -il 'tavra' "$work/$p"/*.reg "$work/$p/drive_c/IDE5/Help"/* 2>/dev/null)" ] ||
      report "$p: the suite's help in $(grep -il 'tavra' "$work/$p"/*.reg "$work/$p/drive_c/IDE5/Help"/*)"
    cmp -s "$work/$p/drive_c/IDE5/Help/Delphi5.ohl" <(printf ':LINK ide5.hlp\r\n:LINK lib5.hlp\r\n') ||
      report "$p: the IDE's help files were changed"
  else
    cmp -s "$work/$p/drive_c/IDE5/Help/Delphi5.ohl" <(printf ':LINK ide5.hlp\r\n:LINK lib5.hlp\r\n') &&
      report "$p: the IDE's help files were left unchanged"
  fi
done

if [ $fail = 0 ]; then
  echo "PASS: the Linux setup and setup.exe under Wine made the same changes"
else
  echo "The changes: $work/changes-A (Wine), $work/changes-B (ours)" >&2
fi
exit $fail
