#!/usr/bin/env bash
# The Linux gadget on a state file whose reads never return (a FUSE file whose server sleeps,
# made so by a preloaded library): the window comes up and answers, and an end request saves and
# ends within a second; until the read is in, nothing shows as a reading. Usage: linux_hanging_read_test.sh path/to/norvalume path/to/hanging_read.so
set -uo pipefail
gadget=$1
hanging=$2
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$(dirname "$0")/desktop.sh"
cleanup() {
  pkill -P $$ -x norvalume 2>/dev/null
  [ -n "${ATSPI_PID:-}" ] && kill "$ATSPI_PID" 2>/dev/null
  watcher_stop
  desktop_stop
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT
desktop_start
watcher_start  # the icon's tip, read as a panel reads it
# The window as a screen reader reads it.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_DIR/atspi.log" 2>&1 &
ATSPI_PID=$!
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
has() {
  /usr/bin/python3 "$E2E_HERE/atspi_tree.py" Norvalume 2>/dev/null | sed 's/^ *//' | grep -qxF "$1"
}

app=$E2E_DIR/app
mkdir -p "$app"
cp "$gadget" "$app/norvalume"
printf 'prog=0.5\r\n' >"$app/state.txt"
# No PAUSEMIN: the exit's save adds it.
printf '[SYSTEM]\r\nPOSX=1500\r\nPOSY=1500\r\nFILE=%s\r\n' "$app/state.txt" >"$app/Norvalume.ini"
(cd / && HANGING_FILE=$app/state.txt LD_PRELOAD=$hanging exec "$app/norvalume") >"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
check "the window comes up while the read hangs" wait_for window_of norvalume 150
win=$(window_of norvalume 150)
# The refresh is out: its thread sleeps in the read.
reading() { grep -q '^34 ' /proc/"$pid"/task/*/syscall; }  # 34: pause on x86-64
check "the read is under way on a thread of its own" wait_for reading
item() { sni items | grep -q .; }
wait_for item
tip() { sni tooltip "$(sni items | head -1)" | head -1; }
waiting() { [ "$(tip)" = "Norvalume[FinTime:読込中…][Now:--.---%]" ]; }
check "the tip says the reading is not in yet" wait_for waiting
check "the percentage reads as no value" wait_for has "label|--.---%||"
check "the bar stands empty" has "progress bar|||0 [0,100]"
read -r x y _ _ <<<"$(geometry_of "$win")"
xdotool mousemove $((x + 80)) $((y + 20)) click 3
check "the window answers: its menu opens" wait_for menu_of norvalume
xdotool key Escape
wait_for not menu_of norvalume
started=$(date +%s%N)
kill -TERM "$pid"
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_for ended
took=$((($(date +%s%N) - started) / 1000000))
check "SIGTERM ends it within a second (${took} ms)" test "$took" -lt 1000
check "after saving the settings" grep -q '^PAUSEMIN=10' "$app/Norvalume.ini"
check "with the place it stood at" grep -q '^POSX=1500' "$app/Norvalume.ini"
echo "e2e linux hanging read: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
