#!/usr/bin/env bash
# A publisher's setup, made with no compiler: mksetup attaches a payload
# folder of another shape than payload/ (other title, root, modules, [Paths]
# and links, a script and a licence saved as UTF-8, names beyond ASCII, a
# pack.ini, its own licence caption and no help phase) to the
# Windows stub (--windows) and to the Linux stub. Checks that two runs give
# the same bytes, that objdump reads the resource section, and, through the
# cross-check, that the Windows setup under Wine and the Linux one make the
# same changes to one prefix, with no Help value and no IDE file touched, and
# no line of the Linux setup naming the suite; then that the installed tree is the payload's,
# byte for byte, and that the [Paths] folders were made; last, through both
# setups' options, that installing then uninstalling leaves a prefix as it
# was (tests/wine/options.sh).
#   SETUP_STUB_EXE=path   the Windows stub (default: built here)
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/wine/common.sh
wine_begin mksetup
if [ -z "${SETUP_STUB_EXE:-}" ]; then
  SETUP_WINDOWS_TARGETS=setup-stub tools/build-windows.sh "$SETUP_ARCH" >/dev/null
  SETUP_STUB_EXE="$PWD/$WINE_BUILD/bin/setup-stub.exe"
fi
flock build-windows/host.lock cmake --build build-windows/host --target mksetup setup-stub >/dev/null
mksetup="$PWD/build-windows/host/bin/mksetup"
pay="$work/payload"

# --- The payload folder.
mkdir -p "$pay/modules/core/Bin" "$pay/modules/core/Docs/Notes" "$pay/modules/Extras/Extras/Café Menu"
printf '[General]\r\nTitle=Orrin Kit Zwei für Café\r\nRoot=[PROGRAMFILES]\\Orrin\\Kit Two\r\n' >"$pay/setup.inf"
printf 'Shortcut=[PROGRAMS]\\Orrin Kit\\\r\n\r\n[Comps]\r\nCore Files=core\r\nExtra Things=EXTRAS\r\n\r\n' \
  >>"$pay/setup.inf"
printf '[Paths]\r\nData=[INSTALL]\\Data\\\r\nLogs=[INSTALL]\\Data\\Logs\\\r\n\r\n' >>"$pay/setup.inf"
printf '[ShortCuts]\r\nRead Me=[INSTALL]\\Docs\\readme.txt\r\nCafé Menu=[INSTALL]\\Extras\\Café Menu\\menu.txt\r\n' \
  >>"$pay/setup.inf"
printf '\r\n[Integration]\r\nLicenseCaption=Orrin Kit Licence\r\nHelpFiles=none\r\n' >>"$pay/setup.inf"
printf 'Orrin Kit licence\r\n© Orrin – € 2026\r\n' >"$pay/License.txt"  # UTF-8
printf '[extras]\r\nLevel=1\r\nStore=*.txt\r\nDirectory=plain\r\n' >"$pay/pack.ini"
head -c 300000 /dev/urandom >"$pay/modules/core/Bin/tool.bin"
seq 1 20000 >"$pay/modules/core/Bin/numbers.dat"
printf 'Read me first.\r\n' >"$pay/modules/core/Docs/readme.txt"
: >"$pay/modules/core/Docs/Notes/empty.txt"
printf 'menu\r\n' >"$pay/modules/Extras/Extras/Café Menu/menu.txt"
printf 'Grüße\r\n' >"$pay/modules/Extras/Extras/Naïve.txt"

# --- The two setups, and the Windows one again: the same bytes.
"$mksetup" --windows --stub "$SETUP_STUB_EXE" "$pay" "$work/orrin-setup.exe" >"$work/summary" 2>"$work/warnings"
"$mksetup" --windows --stub "$SETUP_STUB_EXE" "$pay" "$work/again.exe" >/dev/null
"$mksetup" --stub build-windows/host/bin/setup-stub "$pay" "$work/orrin-setup" >/dev/null
[ ! -s "$work/warnings" ] || report "mksetup warns of the payload: $(cat "$work/warnings")"
grep -qx '  Help files: none' "$work/summary" || report "mksetup's summary: $(cat "$work/summary")"
grep -qx '  Licence "Orrin Kit Licence": Orrin Kit licence' "$work/summary" ||
  report "mksetup's summary names no licence: $(cat "$work/summary")"
cmp -s "$work/orrin-setup.exe" "$work/again.exe" || report "two runs of mksetup --windows differ"
objdump -p "$work/orrin-setup.exe" >"$work/objdump.txt" 2>&1 || report "objdump cannot read the setup"
for name in GLOBAL SETUP LICENSE CORE EXTRAS; do
  grep -q "]: $name, Value:" "$work/objdump.txt" || report "objdump finds no resource $name"
done

# --- Both run into copies of one prefix; every change must agree.
export SETUP_LICENSE_CAPTION="Orrin Kit Licence"
CROSSCHECK_ROOT="Program Files (x86)/Orrin/Kit Two" CROSSCHECK_LINKS="Orrin Kit|Read Me.lnk|Café Menu.lnk" \
  CROSSCHECK_WORK="$work/crosscheck" CROSSCHECK_HELP=none SETUP_EXE="$work/orrin-setup.exe" \
  SETUP_LINUX="$work/orrin-setup" tests/wine/crosscheck.sh || report "the cross-check failed"

# --- The Linux setup's terminal and --list: the publisher's caption and
# licence in UTF-8, and nothing of the suite.
lines="$work/crosscheck/linux.log"
grep -qxF '== Orrin Kit Licence ==' "$lines" || report "the terminal shows no caption of the publisher's"
grep -qxF '© Orrin – € 2026' "$lines" || report "the terminal shows the licence wrong: $(grep 2026 "$lines")"
WINEPREFIX="$work/crosscheck/B" "$work/orrin-setup" --list >"$work/list" 2>&1 || report "--list failed"
grep -qxF '  © Orrin – € 2026' "$work/list" || report "--list shows the licence wrong: $(grep 2026 "$work/list")"
grep -qxF 'Help files: none' "$work/list" || report "--list names help files"
for what in "$lines" "$work/list"; do
  ! grep -Ei 'tavra|Integrating|Help value|IDE file' "$what" || report "$what names the suite's help"
done

# --- What the Windows setup installed is the payload, byte for byte.
root="$work/crosscheck/A/drive_c/Program Files (x86)/Orrin/Kit Two"
mkdir -p "$work/expected/Data/Logs"
cp -r "$pay/modules/core/." "$pay/modules/Extras/." "$work/expected/"
diff -r "$work/expected" "$root" || report "the installed tree differs from the payload"

# --- Both through their options: installed, then uninstalled, the prefix is
# as it was, and a changed file is all that is kept.
OPTIONS_ROOT="Program Files (x86)/Orrin/Kit Two" OPTIONS_CHANGED="Extras/Café Menu/menu.txt" \
  OPTIONS_HELP=none OPTIONS_WORK="$work/options" SETUP_EXE="$work/orrin-setup.exe" SETUP_LINUX="$work/orrin-setup" \
  tests/wine/options.sh || report "the check of the options failed"
[ $fail = 0 ] && echo "PASS: a setup made by mksetup --windows installs under Wine as the Linux one does"
exit $fail
