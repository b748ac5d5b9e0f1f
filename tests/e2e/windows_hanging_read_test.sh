#!/usr/bin/env bash
# norvalume.exe under Wine on a state file whose reads never return (a FUSE file whose server
# sleeps, made so by a library preloaded into Wine): the window comes up and answers, and the
# menu's exit and the session's end each save and end within a second; until the read is in,
# nothing shows as a reading.
# Usage: windows_hanging_read_test.sh path/to/norvalume.exe path/to/hanging_read.so read_aloud.exe
set -uo pipefail
exe=$1
hanging=$2
read_aloud=$3
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$(dirname "$0")/desktop.sh"
export WINEDEBUG=-all TZ=UTC WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$E2E_DIR/prefix}
cleanup() {
  wineserver -k 2>/dev/null
  desktop_stop
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT
wineserver -k 2>/dev/null
desktop_start

app=$E2E_DIR/app
mkdir -p "$app"
cp "$exe" "$app/norvalume.exe"
printf 'prog=0.5\r\n' >"$app/state.txt"
settings() { printf '[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n' >"$app/Norvalume.ini"; }  # no PAUSEMIN
# The prefix is made first, without the library: wineboot reads files of its own.
wineboot --init >/dev/null 2>&1
popups() { xwininfo -root -children | grep -c 'norvalume.exe'; }
menu_shown() { above "$before" popups; }
gone() { ! kill -0 "$pid" 2>/dev/null; }
reading() { grep -q '^34 ' /proc/"$pid"/task/*/syscall 2>/dev/null; }  # 34: pause on x86-64

# start: the gadget, on the hanging file; then "the window comes up" and "a thread waits in the
# read".
start() {
  settings
  (cd "$app" && HANGING_FILE=$app/state.txt LD_PRELOAD=$hanging exec wine norvalume.exe) \
    >>"$E2E_DIR/gadget.log" 2>&1 &
  pid=$!
  check "the window comes up while the read hangs ($1)" wait_for window_of norvalume.exe 150
  check "a thread waits in the read ($1)" wait_for reading
}

start "then the menu's exit"
# Read as a screen reader reads it, from another process: the bar is named by the percentage.
aloud=$E2E_DIR/aloud.txt
read_now() { wine "$read_aloud" >"$aloud" 2>>"$E2E_DIR/gadget.log" && grep -q '^bar name=' "$aloud"; }
wait_for read_now
check "the percentage reads as no value" grep -qxF 'bar name=--.---%' "$aloud"
check "the bar stands empty" grep -qxF 'bar value=0%' "$aloud"
read -r x y _ _ <<<"$(geometry_of "$(window_of norvalume.exe 150)")"
before=$(popups)
xdotool mousemove $((x + 80)) $((y + 20)) click 3
check "the window answers: its menu opens" wait_for menu_shown
started=$(date +%s%N)
xdotool key x
wait_for gone
took=$((($(date +%s%N) - started) / 1000000))
check "the menu's exit ends it within a second (${took} ms)" test "$took" -lt 1000
check "after saving the settings" grep -q '^PAUSEMIN=10' "$app/Norvalume.ini"

start "then the session's end"
started=$(date +%s%N)
wineboot --end-session >/dev/null 2>&1 &
wait_for gone
took=$((($(date +%s%N) - started) / 1000000))
check "the session's end ends it within a second (${took} ms)" test "$took" -lt 1000
check "after saving the settings" grep -q '^PAUSEMIN=10' "$app/Norvalume.ini"
echo "e2e windows hanging read: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
