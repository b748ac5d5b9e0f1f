#!/usr/bin/env bash
# The Linux gadget watching a real BOINC client (Debian's boinc-client running the tests' science
# application), with its icon as a StatusNotifierItem so that the tip can be read: a host that
# never answers does not hold the window, its menu or its exit; the tip follows the client.
# Usage: linux_boinc_gadget_test.sh norvalume norvalume-status science_app
set -uo pipefail
gadget=$1
status_bin=$2
science=$3
here=$(cd "$(dirname "$0")" && pwd)
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$here/desktop.sh"
host() { bash "$here/../boinc/boinc_host.sh" "$@"; }
hang_pid=
cleanup() {
  pkill -P $$ -x norvalume 2>/dev/null
  host stop "$E2E_DIR/a"
  [ -n "$hang_pid" ] && kill "$hang_pid" 2>/dev/null
  watcher_stop
  desktop_stop
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT
read -r pa pdown <<<"$(free_ports 2)"
# 'long' runs on; 'half' holds at 50 % after a second, for the bar to be checked by its pixels.
host start "$E2E_DIR/a" "$pa" secret "$science" long:900 half:2:0.5 || exit 1
printf 'secret\n' >"$E2E_DIR/pw"
serve phang python3 "$here/hostile_host.py" 0 silent
hang_pid=$served_pid

desktop_start
watcher_start

app=$E2E_DIR/app
mkdir -p "$app"
cp "$gadget" "$app/norvalume"
menu_shown() { menu_of norvalume; }
ended() { ! kill -0 "$pid" 2>/dev/null; }
# start SETTINGS: starts the gadget, leaves $pid and the milliseconds its window took in $took.
start() {
  printf '%b' "$1" >"$app/Norvalume.ini"
  local t0
  t0=$(date +%s%N)
  (cd / && exec "$app/norvalume") >>"$E2E_DIR/gadget.log" 2>&1 &
  pid=$!
  wait_for window_of norvalume 150
  took=$(( ($(date +%s%N) - t0) / 1000000 ))
}

# The same start without hosts, then with one that never answers: the window does not wait.
start '[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n'
plain=$took
kill -TERM "$pid"; wait_for ended
start "[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n[BOINC]\r\nHOSTS=127.0.0.1:$phang, localhost:$pa\r\nPASSWORD_FILE=$E2E_DIR/pw\r\n"
# Waiting for that host would cost its whole 5-second deadline.
check "with a host that never answers the window shows without waiting for it ($took ms, $plain ms without)" \
  test "$took" -lt $((plain + 4500))
win=$(window_of norvalume 150)
read -r x y _ <<<"$(geometry_of "$win")"
xdotool mousemove $((x + 20)) $((y + 20)) click 3
check "its menu opens while the first refresh waits for that host" wait_for menu_shown
press_in_menu x menu_shown
check "and its exit ends it at once" within 3 ended
check "saving the place" grep -q $'POSX=3000\r' "$app/Norvalume.ini"
check "and leaving the [BOINC] section as it was" grep -q "^HOSTS=127.0.0.1:$phang, localhost:$pa" "$app/Norvalume.ini"

# The tip follows the client: the task's percentage as norvalume-status gives it.
half_held() { boinccmd --host "localhost:$pa" --passwd secret --get_tasks | grep -q 'fraction done: 0.500000'; }
wait_for half_held
start "[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\nPAUSEMIN=1\r\n[BOINC]\r\nHOSTS=localhost:$pa, 127.0.0.1:$pdown\r\nPASSWORD_FILE=$E2E_DIR/pw\r\n"
wait_for grep -q '^registered' "$E2E_DIR/watcher.log"
item=$(sni items | head -1)
tip_now() { sni tooltip "$item" 2>/dev/null | head -1 | sed -n 's/.*\[Now:\([0-9.]*\)%\].*/\1/p'; }
has_tip() { [ -n "$(tip_now)" ]; }
check "the tip shows the task's percentage" wait_for has_tip
ours=$(tip_now)
theirs=$("$status_bin" --settings "$app/Norvalume.ini" 2>/dev/null | sed -n 1p | tr -d %)
check "of the task due first, as norvalume-status says ($ours, $theirs)" test "$ours $theirs" = "50. 50.000"
tip=$(sni tooltip "$item" 2>/dev/null)
check "and how many run on how many hosts" grep -q ' 2 run, 2 hosts$' <<<"$(head -1 <<<"$tip")"
check "then a line for the task" grep -Eq '^long [0-9]+\.[0-9]{3}% Fin: [0-9]{4}/[0-9]{2}/[0-9]{2} [0-9:]{5} \(localhost:'"$pa"'\)$' <<<"$tip"
check "and one for the host that is down, with its port and the reason" grep -q "^127.0.0.1:$pdown: unreachable (Connection refused)$" <<<"$tip"
check "and a line for the host with its counts" grep -q "^.*localhost:$pa.*: 2 running$" <<<"$tip"

# Snooze from the menu, as BOINC's own tray has it: every host watched is asked; the one that is
# down is named in a message; the tip then says how long the snooze has left; Resume ends it.
snooze_left() { "$status_bin" --settings "$app/Norvalume.ini" --json 2>/dev/null | python3 -c 'import json,sys; print(json.load(sys.stdin)["hosts"][0]["snooze_seconds_left"])'; }
snoozed() { exceeds "$(snooze_left)" 3500; }
resumed() { [ "$(snooze_left)" = None ]; }
menu_choice() {  # KEY: opens the strip's menu and presses the item's access key
  xdotool mousemove $((x + 20)) $((y + 20)) click 3
  press_in_menu "$1" menu_shown
}
win=$(window_of norvalume 150)
read -r x y _ <<<"$(geometry_of "$win")"
menu_choice s
check "Snooze for 1 hour: the client is snoozed for an hour" wait_for snoozed
dismiss_message() { dismiss "$(dialog_of norvalume)"; }
check "the host that is down is named in a message" wait_for dialog_of norvalume
dismiss_message
snooze_tip() { sni tooltip "$item" 2>/dev/null | grep -q "^localhost:$pa: snoozed, 60 min left$"; }
check "the tip says the snooze and its time left" wait_for snooze_tip
menu_choice r
check "Resume: computing again" wait_for resumed
wait_for dialog_of norvalume && dismiss_message
kill -TERM "$pid"
check "SIGTERM ends it" wait_for ended

# The strip shows the task due first by its pixels: 'half', held at 50 % (PROJECT filtering
# nothing out); the bar is lit to half its length.
printf '[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n[BOINC]\r\nHOSTS=localhost:%s\r\nPASSWORD_FILE=%s\r\nPROJECT=norvalume\r\n' \
  "$pa" "$E2E_DIR/pw" >"$app/Norvalume.ini"
(cd / && exec "$app/norvalume") >>"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
wait_for window_of norvalume 150
shot=$E2E_DIR/shot.png
half_lit() {
  screenshot "$shot" && exceeds "$(blueness "$shot" 40x6+444+235)" 0.5 &&
    ! exceeds "$(blueness "$shot" 40x6+500+235)" 0.25
}
check "the bar is lit to the client's 50 %" wait_for half_lit
kill -TERM "$pid"
wait_for ended

echo "e2e linux boinc gadget: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
