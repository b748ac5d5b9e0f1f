#!/usr/bin/env bash
# norvalume.exe under Wine watching a real BOINC client (Linux, over loopback) whose task finishes:
# the balloon is asked of the icon (Wine's own systray trace records a modification carrying
# NIF_INFO alone) and shows on the desktop, and the icon's record is modified as before.
# Usage: windows_notify_test.sh path/to/norvalume.exe [SCREENSHOT.png]
set -uo pipefail
exe=$1
keep_screenshot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$here/desktop.sh"
# The shell's trace alone: it says which flags each modification of the icon carries.
export WINEDEBUG=-all,+systray TZ=UTC WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$E2E_DIR/prefix}
boinc_host() { bash "$here/../boinc/boinc_host.sh" "$@"; }
cleanup() {
  boinc_host stop "$E2E_DIR/client" 2>/dev/null
  wineserver -k 2>/dev/null
  desktop_stop
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT
wineserver -k 2>/dev/null  # the shell that traces is started by this test's first program
desktop_start

app=$E2E_DIR/app
mkdir -p "$app"
cp "$exe" "$app/norvalume.exe"
port=$(free_ports 1)
if ! boinc_host build "$E2E_DIR/science_app" 2>"$E2E_DIR/science.log" ||
  ! boinc_host start "$E2E_DIR/client" "$port" pw "$E2E_DIR/science_app" quick:20 >"$E2E_DIR/client.log" 2>&1; then
  check "a BOINC client for the test starts" false
  cat "$E2E_DIR/science.log" "$E2E_DIR/client.log"
  exit 1
fi
printf 'pw\r\n' >"$app/pw.txt"
# The path as Wine's Z: drive shows it (winepath would start the shell before the gadget does).
password_file="Z:${app//\//\\}\\pw.txt"
printf '[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\nPAUSEMIN=1\r\n[BOINC]\r\nHOSTS=127.0.0.1:%s\r\nPASSWORD_FILE=%s\r\n' \
  "$port" "$password_file" >"$app/Norvalume.ini"
wine "$app/norvalume.exe" >"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
for _ in $(seq 6); do window_of norvalume.exe 150 >/dev/null && break; wait_for window_of norvalume.exe 150; done
check "the status window appears" window_of norvalume.exe 150
balloons() { grep -c 'modify_icon id=0x1 .* flags=10$' "$E2E_DIR/gadget.log"; }
check "no balloon while the task runs" test "$(balloons)" -eq 0
# The refresh after the task's end, within the minute.
check "its finish asks the icon for a balloon (NIF_INFO alone)" within 100 above 0 balloons
check "once" test "$(balloons)" -eq 1
# Wine shows it as a window of its shell near the icon, with the texts.
shown() {
  xwininfo -root -children | awk '/"explorer.exe"/ && $0 !~ /1x1\+/ && $0 !~ /2x32\+/' | grep -q .
}
check "the balloon shows on the desktop" wait_for shown
screenshot "$E2E_DIR/shot.png"
[ -n "$keep_screenshot" ] && cp "$E2E_DIR/shot.png" "$keep_screenshot"
check "the icon's own modifications still carry NIF_MESSAGE | NIF_ICON | NIF_TIP" \
  grep -q 'modify_icon id=0x1 .* flags=7$' "$E2E_DIR/gadget.log"
wineboot --end-session >/dev/null 2>&1
check "the session ending ends the gadget" wait_for bash -c "! kill -0 $pid"
echo "e2e windows notify: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
