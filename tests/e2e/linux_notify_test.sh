#!/usr/bin/env bash
# The Linux gadget telling the desktop's notification server what happened: a recording server
# (python3-dbusmock's notification_daemon) on a session bus of the test's own, a classic state file
# whose work unit finishes, the same with EVENTS= set to nothing, and a bus without any server.
# Usage: linux_notify_test.sh path/to/norvalume
set -uo pipefail
gadget=$1
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$(dirname "$0")/desktop.sh"
quiet_bus_pid=
cleanup() {
  pkill -P $$ -x norvalume 2>/dev/null
  notify_server_stop
  [ -n "$quiet_bus_pid" ] && kill "$quiet_bus_pid" 2>/dev/null
  watcher_stop
  desktop_stop
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT
desktop_start
watcher_start  # the session bus, with an item watcher as a desktop has
check "the recording notification server serves the bus" notify_server_start

# app NAME SETTINGS: a program folder with the gadget, its settings and a unit at half way.
app() {
  mkdir -p "$E2E_DIR/$1"
  cp "$gadget" "$E2E_DIR/$1/norvalume"
  printf '%b' "$2" >"$E2E_DIR/$1/Norvalume.ini"
  printf 'cpu=100\r\nprog=0.5\r\n' >"$E2E_DIR/$1/state.txt"
}
start() { (cd / && exec "$E2E_DIR/$1/norvalume") >"$E2E_DIR/$1.log" 2>&1 & }
app told '[SYSTEM]\r\nPOSX=1500\r\nPOSY=1500\r\nPAUSEMIN=1\r\n'
app quiet '[SYSTEM]\r\nPOSX=1500\r\nPOSY=3000\r\nPAUSEMIN=1\r\n[NOTIFY]\r\nEVENTS=\r\n'
app alone '[SYSTEM]\r\nPOSX=1500\r\nPOSY=4500\r\nPAUSEMIN=1\r\n'
start told
start quiet
# The third on a bus of its own, where no notification server is.
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$E2E_DIR/quiet.address" \
  4>"$E2E_DIR/quiet.pid"
quiet_bus_pid=$(cat "$E2E_DIR/quiet.pid")
DBUS_SESSION_BUS_ADDRESS=$(cat "$E2E_DIR/quiet.address") start alone
wait_for above 2 bash -c 'xdotool search --onlyvisible --class norvalume | wc -l'
sleep 2  # the start's own refresh has read the unit at half way
check "nothing is said at the start" test ! -s "$E2E_DIR/notify.log"
for a in told quiet alone; do printf 'cpu=200\r\nprog=1\r\n' >"$E2E_DIR/$a/state.txt"; done

# The next refresh, within the minute, finds the unit done.
notified() { grep -q 'Notify' "$E2E_DIR/notify.log"; }
check "the finished unit is told at the next refresh" within 90 notified
line=$(grep 'Notify' "$E2E_DIR/notify.log" | head -1)
echo "  $line"
has() { grep -qF -- "$1" <<<"$line"; }
check "by the app name Norvalume with its theme icon" has '"Norvalume" 0 "norvalume"'
check "the summary names the event and the unit" has "\"Finished: $E2E_DIR/told/state.txt\""
check "the body says where" has '"the work unit on this computer"'
check "with the desktop entry" has '"desktop-entry": "org.norvalume.Norvalume"'
check "a normal urgency" has '"urgency": 1'
check "its category" has '"category": "transfer.complete"'
check "shown until dismissed" grep -q -- ' -1$' <<<"$line"
sleep 65  # one more refresh for each
check "once only: the next refresh says nothing again" test "$(grep -c 'Notify' "$E2E_DIR/notify.log")" -eq 1
# The next unit, then one that falls back: the one before it finished. Its notification takes
# the place of the first (the same unit's file: the same subject).
item="org.kde.StatusNotifierItem-$(pgrep -f "$E2E_DIR/told/norvalume")-1"
printf 'cpu=10\r\nprog=0.3\r\n' >"$E2E_DIR/told/state.txt"
tip_has() { sni tooltip "$item" | grep -qF "$1"; }
check "the next unit is read" within 90 tip_has 'Now:30'
printf 'cpu=20\r\nprog=0.2\r\n' >"$E2E_DIR/told/state.txt"
notifications_are() { [ "$(grep -c 'Notify' "$E2E_DIR/notify.log")" -eq "$1" ]; }
check "a unit that falls back is told finished" within 90 notifications_are 2
check "in place of the first (replaces_id 1)" \
  grep -qF '"Norvalume" 1 "norvalume"' <<<"$(grep 'Notify' "$E2E_DIR/notify.log" | sed -n 2p)"
check "EVENTS= set to nothing: no call" bash -c "! grep -q 'quiet/state.txt' '$E2E_DIR/notify.log'"
check "no notification server: the gadget runs on" pgrep -f "$E2E_DIR/alone/norvalume"
check "and says so in one log line" test "$(grep -c 'no notification server' "$E2E_DIR/alone.log")" -eq 1
echo "e2e linux notify: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
