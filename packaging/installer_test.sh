#!/usr/bin/env bash
# The installer under Wine, in a prefix of its own that nothing has touched: its welcome page
# and the readme naming the data server the program reads, a silent install, the files, the
# Start-menu shortcut and the uninstall entry, the program started through its shortcut showing
# its window, then a silent uninstall that leaves nothing behind.
#   installer_test.sh <setup.exe> <version> <folder of the files it should install>
#                     <server address> <window_texts.exe>
# Needs DISPLAY (scripts/test.sh and scripts/with-wine.sh give it a virtual one).
set -euo pipefail
setup=$1 version=$2 stage=$3 server=$4 window_texts=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/wine-env.sh"   # corvanta_wait_window

fail() { echo "installer test: $*" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY"

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/corvanta-installer.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

wineboot -i >/dev/null 2>&1 || true
wineserver -w
wineserver -p >/dev/null 2>&1 </dev/null

# wine <command> prints Windows text with CRLF endings.
win() { wine "$@" 2>/dev/null </dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }

grep -qF "$server" "$stage/README.txt" || fail "the readme does not name the server $server"

# Started as a bettor would, the installer's welcome page names the server; then it is stopped.
wine "$setup" </dev/null >/dev/null 2>&1 &
installer=$!
# Into a file, not a pipe: a Wine service this starts could hold a pipe open long after.
wine "$window_texts" "Corvanta $version" "$server" 60 </dev/null >"$WINEPREFIX/welcome.txt" 2>&1 ||
  fail "the welcome page does not name the server $server; it shows: $(tr -d '\r' <"$WINEPREFIX/welcome.txt")"
wine taskkill /f /im "$(basename "$setup")" </dev/null >/dev/null 2>&1 || true
deadline=$((SECONDS + 30))
while kill -0 "$installer" 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the installer shown for its welcome page did not stop"
  sleep 0.2
done

wine "$setup" /S </dev/null || fail "the installer ended with status $?"

instdir=$(unix_path "$(win cmd /c echo %LOCALAPPDATA%)\\Programs\\Corvanta")
shortcut=$(unix_path "$(win cmd /c echo %APPDATA%)\\Microsoft\\Windows\\Start Menu\\Programs\\Corvanta.lnk")
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvanta'

for f in corvanta.exe README.txt LICENSE.txt; do
  cmp -s "$stage/$f" "$instdir/$f" || fail "$f is not installed as staged in $instdir"
done
[ -f "$instdir/uninstall.exe" ] || fail "no uninstaller in $instdir"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"

reg_value() { win reg query "$key" /v "$1" | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }
[ "$(reg_value DisplayName)" = Corvanta ] || fail "uninstall entry: DisplayName is '$(reg_value DisplayName)'"
[ "$(reg_value DisplayVersion)" = "$version" ] || fail "uninstall entry: DisplayVersion is '$(reg_value DisplayVersion)'"
uninstall=$(reg_value UninstallString)
case $uninstall in
  *'\Programs\Corvanta\uninstall.exe"') ;;
  *) fail "uninstall entry: UninstallString is '$uninstall'" ;;
esac

# Started as a user would, through the shortcut, it must open its main window.
wine start "$(winepath -w "$shortcut" 2>/dev/null)" </dev/null >/dev/null 2>&1 || fail "the shortcut did not start"
corvanta_wait_window Corvanta 60 >/dev/null || fail "the installed program showed no window"
wine taskkill /im corvanta.exe /f </dev/null >/dev/null 2>&1 || true

# The uninstaller copies itself to the temporary folder and returns at once; its copy works on.
wine "$instdir/uninstall.exe" /S </dev/null || fail "the uninstaller ended with status $?"
deadline=$((SECONDS + 60))
while [ -e "$instdir" ] || [ -e "$shortcut" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "left after uninstalling: $(ls -A "$instdir" 2>/dev/null) $( [ -e "$shortcut" ] && echo shortcut)"
  sleep 0.2
done
if win reg query "$key" >/dev/null; then fail "the uninstall entry is still there"; fi
echo "installer test: installed, started, uninstalled corvanta $version"
