#!/usr/bin/env bash
# The Linux gadget telling what a real BOINC client's tasks do (Debian's boinc-client, offline,
# running the tests' science application), to a recording notification server on a bus of the
# test's own: a task that finishes, one that fails, one that stalls and one that cannot make its
# deadline; a second client whose project (a stand-in of the test's own) acknowledges what it
# reports: a task that finishes and is gone before the next refresh, the project's notice, and
# the host out of work; then, the first client stopped, its host unreachable. A restart says
# nothing again.
# Usage: linux_boinc_notify_test.sh path/to/norvalume path/to/science_app
set -uo pipefail
gadget=$1
science=$2
here=$(cd "$(dirname "$0")" && pwd)
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$here/desktop.sh"
host() { bash "$here/../boinc/boinc_host.sh" "$@"; }
cleanup() {
  pkill -P $$ -x norvalume 2>/dev/null
  host stop "$E2E_DIR/client"
  host stop "$E2E_DIR/reporting"
  [ -n "$project_pid" ] && kill "$project_pid" 2>/dev/null
  notify_server_stop
  watcher_stop
  desktop_stop
  rm -rf "$E2E_DIR"
}
project_pid=
trap cleanup EXIT
read -r port port2 pproject <<<"$(free_ports 3)"
# quick finishes in 15 s; broken fails after 5; held stands at 50 % after 2; due needs 15
# minutes and has 5.
host start "$E2E_DIR/client" "$port" secret "$science" quick:15 broken:5:fail held:2:0.5 \
  due:900:1:300 || exit 1
# 'reported' ends 40 s in, once the gadget watches; the client reports it at once and the
# project acknowledges it, so the next refresh finds it gone, among the old results.
python3 "$here/../boinc/project_server.py" "$pproject" &
project_pid=$!
wait_for accepts "$pproject"
PROJECT_URL="http://127.0.0.1:$pproject/" host start "$E2E_DIR/reporting" "$port2" secret "$science" \
  reported:40 || exit 1
printf 'secret\n' >"$E2E_DIR/pw"
desktop_start
watcher_start
check "the recording notification server serves the bus" notify_server_start

app=$E2E_DIR/app
mkdir -p "$app"
cp "$gadget" "$app/norvalume"
printf '[SYSTEM]\r\nPOSX=1500\r\nPOSY=1500\r\nPAUSEMIN=1\r\n[BOINC]\r\nHOSTS=localhost:%s, localhost:%s\r\nPASSWORD_FILE=%s\r\n[NOTIFY]\r\nEVENTS=finished, failed, stalled, late, unreachable, emptied, notices\r\nSTALL_MINUTES=1\r\n' \
  "$port" "$port2" "$E2E_DIR/pw" >"$app/Norvalume.ini"
start() { (cd / && exec "$app/norvalume") >>"$E2E_DIR/gadget.log" 2>&1 & }
start
told() { grep -F "\"$1\"" "$E2E_DIR/notify.log"; }
check "a task that cannot make its deadline is told at once" within 30 told "Late: due"
check "a finished task at the next refresh" within 90 told "Finished: quick"
check "a failed one with it" told "Failed: broken"
check "a stalled one a minute later" within 90 told "Stalled: held"
line() { told "$1" | head -1; }
check "failed: critical, a transfer error" \
  bash -c "grep -qF '\"urgency\": 2' <<<'$(line "Failed: broken")' && grep -qF '\"category\": \"transfer.error\"' <<<'$(line "Failed: broken")'"
check "the body names the project and the host with its port" grep -qF "\"Norvalume Test on localhost:$port\"" <<<"$(line "Finished: quick")"
check "each task's first notification is new (replaces_id 0)" \
  bash -c "! grep -E '\" [1-9][0-9]* \"norvalume\"' '$E2E_DIR/notify.log'"
check "a task reported and gone between two refreshes is told, as finished" within 150 told "Finished: reported"
check "the project's own notice" within 60 grep -qF "The project says hello" "$E2E_DIR/notify.log"
check "and the host out of work once it has run nothing for a minute" within 150 told "Out of work: localhost:$port2"
said=$(grep -c Notify "$E2E_DIR/notify.log")
check "each said once ($said notifications)" test "$said" -eq 7

# Stopped and started again: nothing is said again; the record beside the settings file tells.
pkill -P $$ -x norvalume
wait_for bash -c "! pgrep -f '$app/norvalume'"
check "the record of what was said is beside the settings file" grep -q "late" "$app/Norvalume.notices"
start
wait_for window_of norvalume 150
sleep 70  # a refresh after the start's own
check "a restart says nothing again" test "$(grep -c Notify "$E2E_DIR/notify.log")" -eq "$said"

# The client stops: its host, which answered, is told unreachable once its failures last a minute.
host stop "$E2E_DIR/client"
check "a host that stops answering is told, with its port" within 150 told "Unreachable: localhost:$port"
echo "e2e linux BOINC notify: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
