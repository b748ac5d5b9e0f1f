#!/usr/bin/env bash
# norvalume-status against real BOINC clients (Debian's boinc-client), offline, each in a data
# folder of its own with the tiny science application: the task it follows, several hosts, a host
# that is down or hangs, a wrong password, a client restarted, the project filter, and --json
# read by a real JSON parser. Usage: boinc_status_test.sh norvalume-status science_app
set -uo pipefail
status_bin=$1
app=$2
here=$(cd "$(dirname "$0")" && pwd)
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$here/desktop.sh"  # for check and wait_for; no desktop is started
host() { bash "$here/../boinc/boinc_host.sh" "$@"; }
hang_pid=
relay_pid=
hostile_pids=()
cleanup() {
  [ ${#hostile_pids[@]} -gt 0 ] && kill "${hostile_pids[@]}" 2>/dev/null
  host stop "$E2E_DIR/a"
  host stop "$E2E_DIR/b"
  host stop "$E2E_DIR/c"
  host stop "$E2E_DIR/d"
  [ -n "$hang_pid" ] && kill "$hang_pid" 2>/dev/null
  [ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT
read -r pa pb pc pd pdown pfiles <<<"$(free_ports 6)"

host start "$E2E_DIR/a" "$pa" secret-a "$app" soon:25 long:600 || exit 1
host start "$E2E_DIR/b" "$pb" secret-b "$app" other:600:0.5 || exit 1
printf 'secret-a\n' >"$E2E_DIR/a.pw"
printf 'secret-b\n' >"$E2E_DIR/b.pw"
settings() {  # HOSTS PASSWORD_FILE [PROJECT]
  printf '[SYSTEM]\r\n[BOINC]\r\nHOSTS=%s\r\nPASSWORD_FILE=%s\r\nPROJECT=%s\r\n' "$1" "$2" "${3:-}" >"$E2E_DIR/ini"
}
json() { "$status_bin" --settings "$E2E_DIR/ini" --json 2>"$E2E_DIR/err"; }
field() { python3 -c "import json,sys; d=json.load(sys.stdin); print(eval(sys.argv[1]))" "$1"; }

settings "localhost:$pa" "$E2E_DIR/a.pw"
running_both() { [ "$(json | field "sum(t['state']=='running' for t in d['tasks'])")" = 2 ]; }
check "one host with two tasks: both run" wait_for running_both
out=$(json)
check "the JSON parses, with the Waybar fields first" \
  bash -c "python3 -c 'import json,sys; d=json.loads(sys.argv[1]); assert list(d)[:4]==[\"text\",\"tooltip\",\"percentage\",\"class\"]' '$out'"
# The label shows TASK's fraction (to its three decimals: the rounding is the classic one, not
# Python's, so the numbers are compared, not the texts).
shows() {  # JSON TASK_EXPRESSION
  python3 -c "import json,sys; d=json.loads(sys.argv[1]); t=eval(sys.argv[2]); assert d['text'].endswith('%'); assert abs(float(d['text'][:-1]) - t['fraction_done'] * 100) <= 0.0006" "$1" "$2"
}
check "it follows the task due first" shows "$out" "min(d['tasks'], key=lambda t: t['remaining_seconds'])"
check "which is 'soon'" bash -c "python3 -c 'import json,sys; d=json.loads(sys.argv[1]); t=min(d[\"tasks\"], key=lambda t:t[\"remaining_seconds\"]); assert t[\"name\"]==\"soon\"' '$out'"
check "class running, the project by its name" \
  bash -c "python3 -c 'import json,sys; d=json.loads(sys.argv[1]); assert d[\"class\"]==\"running\" and d[\"tasks\"][0][\"project\"]==\"Norvalume Test\"' '$out'"
# The client's own word, just before and just after ours: the task moves 4 % a second.
theirs() { boinccmd --host "localhost:$pa" --passwd secret-a --get_tasks | awk '/name: soon$/{f=1} f&&/fraction done/{print $3; exit}'; }
before=$(theirs)
ours=$(json | field "[t['fraction_done'] for t in d['tasks'] if t['name']=='soon'][0]")
after=$(theirs)
check "its fraction is the client's, as boinccmd has it ($before ≤ $ours ≤ $after)" \
  awk -v a="$before" -v o="$ours" -v b="$after" 'BEGIN { exit !(a - 0.001 <= o && o <= b + 0.001) }'
plain=$("$status_bin" --settings "$E2E_DIR/ini")
check "the plain lines: percentage, bar, tip, finish" \
  bash -c "[ \$(wc -l <<<'$plain') -eq 4 ] && grep -Eq '^[0-9]+\.[0-9]{3}%$' <<<'$plain' && grep -Eq '^Fin: [0-9]{4}/' <<<'$plain'"
check "and exit status 0" "$status_bin" --settings "$E2E_DIR/ini"

# When 'soon' has finished, the other task is followed.
followed_long() { [ "$(json | field "[t['state'] for t in d['tasks'] if t['name']=='soon'][0]")" = ready_to_report ]; }
check "the first task finishes: ready to report (no server acknowledged it)" within 60 followed_long
out=$(json)
check "then the strip follows the next" shows "$out" "[t for t in d['tasks'] if t['name'] == 'long'][0]"

# Two hosts, the second over IPv6 (a relay on [::1], as the client listens on IPv4 only). The
# password file is the first host's; the second's client has another, so it refuses it.
serve p6 python3 "$here/relay.py" 0 "$pb"
relay_pid=$served_pid
wait_for bash -c "python3 -c 'import socket; socket.create_connection((\"::1\", $p6)).close()'"
settings "localhost:$pa, [::1]:$p6" "$E2E_DIR/a.pw"
out=$(json)
check "two hosts: both listed" test "$(field "len(d['hosts'])" <<<"$out")" = 2
check "a wrong password is said so" test "$(field "d['hosts'][1]['status']" <<<"$out")" = unauthorized
check "and named on standard error" grep -q "::1:$p6: unauthorized" "$E2E_DIR/err"
check "one host answered: status 0" "$status_bin" --settings "$E2E_DIR/ini" --json
settings "[::1]:$p6" "$E2E_DIR/b.pw"
out=$(json)
check "over IPv6, with its password: its task" test "$(field "d['tasks'][0]['name']" <<<"$out")" = other
settings "localhost:$pb" "$E2E_DIR/b.pw" NoSuchProject
check "PROJECT that no task has: idle" test "$(json | field "d['class']")" = idle
settings "localhost:$pb" "$E2E_DIR/b.pw" "norvalume TEST"
check "PROJECT by name, any case: the task" test "$(json | field "len(d['tasks'])")" = 1

# A host that is down, and one that accepts and never answers.
serve phang python3 "$here/hostile_host.py" 0 silent
hang_pid=$served_pid
settings "localhost:$pdown, 127.0.0.1:$phang, localhost:$pb" "$E2E_DIR/b.pw"
start=$(date +%s%N)
out=$(json)
rc=$?
took=$(( ($(date +%s%N) - start) / 1000000 ))
check "a host down and a host hanging cost one deadline, side by side, not two (${took} ms)" test "$took" -lt 9500
check "the down one is unreachable" test "$(field "d['hosts'][0]['status']" <<<"$out")" = unreachable
check "the hanging one too, for no answer in time" test "$(field "d['hosts'][1]['message']" <<<"$out")" = "no answer in time"
check "while the live one still gives its task" test "$(field "len(d['tasks'])" <<<"$out")" = 1
check "status 0: one host answered" test "$rc" -eq 0
settings "localhost:$pdown" "$E2E_DIR/b.pw"
json >/dev/null
check "no host answering: status 1" test $? -eq 1
check "class unreachable" test "$(json | field "d['class']")" = unreachable

# A client stopped and started again: the next refresh recovers.
settings "localhost:$pb" "$E2E_DIR/b.pw"
host stop "$E2E_DIR/b"
check "a stopped client is unreachable" test "$(json | field "d['hosts'][0]['status']")" = unreachable
host start "$E2E_DIR/b" "$pb" secret-b "$app" other:600:0.5 >/dev/null
check "started again, it answers" test "$(json | field "d['hosts'][0]['status']")" = ok

# Held by the user: a snooze says so with its time left, a suspension with its reason, and
# computing again clears both.
settings "localhost:$pb" "$E2E_DIR/b.pw"
reason_is() { test "$(json | field "d['hosts'][0]['suspend_reason']")" = "$1"; }
boinccmd --host "localhost:$pb" --passwd secret-b --set_run_mode never 3600 >/dev/null
check "a snooze: the user's reason (the client takes it at its next poll)" wait_for reason_is user_request
out=$(json)
check "with nearly an hour left" test "$(field "3500 < d['hosts'][0]['snooze_seconds_left'] <= 3600" <<<"$out")" = True
check "and the tip's line for it" grep -q "^localhost:$pb: snoozed, 60 min left$" <<<"$(field "d['tooltip']" <<<"$out")"
boinccmd --host "localhost:$pb" --passwd secret-b --set_run_mode never >/dev/null
no_time_left() { test "$(json | field "d['hosts'][0]['snooze_seconds_left']")" = None; }
check "suspended for good: no time left" wait_for no_time_left
check "and the tip says why" grep -q "^localhost:$pb: computing is suspended (by the user)$" <<<"$(json | field "d['tooltip']")"
boinccmd --host "localhost:$pb" --passwd secret-b --set_run_mode auto >/dev/null
check "computing again: no reason" wait_for reason_is None

# Failures as the client holds them: a download its server refuses (404: the client gives up at
# once), a computation error, an abort by the user; the download failure again once the client
# has restarted (it reads state 5 then). Each is failed, with what failed, and never finished.
mkdir -p "$E2E_DIR/files"
python3 -m http.server "$pfiles" --bind 127.0.0.1 --directory "$E2E_DIR/files" >/dev/null 2>&1 &
hostile_pids+=("$!")
wait_for bash -c "exec 3<>/dev/tcp/127.0.0.1/$pfiles"
FILE_SERVER="http://127.0.0.1:$pfiles" host start "$E2E_DIR/c" "$pc" secret-c "$app" fetch:30:download \
  broken:1:fail victim:600 queued:600 || exit 1
printf 'secret-c\n' >"$E2E_DIR/c.pw"
settings "localhost:$pc" "$E2E_DIR/c.pw"
standing() { json | field "[(t['state'], t['reason']) for t in d['tasks'] if t['name']=='$1'][0]"; }
stands() { test "$(standing "$1")" = "$2"; }
check "a download the server refuses: failed, the download" wait_for stands fetch "('failed', 'download')"
check "a computation error: failed, the computation" wait_for stands broken "('failed', 'computation')"
boinccmd --host "localhost:$pc" --passwd secret-c --task http://test.norvalume.invalid/ victim abort
check "an abort: failed, aborted" wait_for stands victim "('failed', 'aborted')"
out=$(json)
check "the host by its own name, with its counts by state" \
  test "$(field "(d['hosts'][0]['name'], d['hosts'][0]['tasks_by_state']['failed'])" <<<"$out")" = "('$(hostname)', 3)"
check "its last answer, in UTC" \
  python3 -c 'import json,sys,datetime,time; h=json.loads(sys.argv[1])["hosts"][0]; t=datetime.datetime.strptime(h["last_answered"],"%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc).timestamp(); sys.exit(abs(t-time.time())>60)' "$out"
check "the tip tells the failed download" \
  grep -q "^fetch --.---% (localhost:$pc, failed (its download failed))$" <<<"$(field "d['tooltip']" <<<"$out")"
host restart "$E2E_DIR/c" "$pc" secret-c
check "restarted, the download failure is still a failure" wait_for stands fetch "('failed', 'download')"
check "and so is the abort" stands victim "('failed', 'aborted')"
kill "${hostile_pids[@]}" 2>/dev/null
hostile_pids=()

# Names as the client writes them, unescaped: a project "R&D lab", a task "R&D run"; and a host
# holding 1,000 queued tasks, all read within the deadline.
tasks=("R&D run:600")
for i in $(seq 999); do tasks+=("queued$i:3600"); done
PROJECT_NAME='R&D lab' host start "$E2E_DIR/d" "$pd" secret-d "$app" "${tasks[@]}" || exit 1
printf 'secret-d\n' >"$E2E_DIR/d.pw"
settings "localhost:$pd" "$E2E_DIR/d.pw" "lab"
listed_rd() { [ "$(json | field "[t['project'] for t in d['tasks'] if t['name']=='R&D run']")" = "['R&D lab']" ]; }
check "a task named 'R&D run' is listed, of the project 'R&D lab'" wait_for listed_rd
out=$(json)
rc=$?
check "PROJECT=lab finds the project by its name" test "$(field "set(t['project'] for t in d['tasks'])" <<<"$out")" = "{'R&D lab'}"
check "1,000 tasks on one host, all read (status $rc): 8 running, the rest waiting" \
  test "$rc $(field "(len(d['tasks']), d['hosts'][0]['tasks_by_state']['running'], d['hosts'][0]['tasks_by_state']['waiting'])" <<<"$out")" = "0 (1000, 8, 992)"
check "and the tip counts them in its host line, listing only the 8 running (10 lines)" \
  test "$(field "(len(d['tooltip'].split(chr(10))), ': 8 running, 992 waiting' in d['tooltip'])" <<<"$out")" = "(10, True)"
host stop "$E2E_DIR/d"

# Two clients on one address, told apart by their ports; the one that is down says so.
settings "localhost:$pc, localhost:$pdown" "$E2E_DIR/c.pw"
out=$(json)
check "two clients on one address: each by its port" \
  test "$(field "[(h['port'], h['status']) for h in d['hosts']]" <<<"$out")" = "[($pc, 'ok'), ($pdown, 'unreachable')]"
check "and in the tip" grep -q "^localhost:$pdown: unreachable (" <<<"$(field "d['tooltip']" <<<"$out")"
host stop "$E2E_DIR/c"

# Hostile replies: each host is an error with its reason, the live host still counts, and the
# command neither crashes nor hangs.
kinds=(unended huge deep entity inf nan garbage)
hosts="localhost:$pb"
for i in "${!kinds[@]}"; do
  serve port python3 "$here/hostile_host.py" 0 "${kinds[$i]}"
  hostile_pids+=("$served_pid")
  hosts="$hosts, 127.0.0.1:$port"
done
settings "$hosts" "$E2E_DIR/b.pw"
out=$(json)
rc=$?
for i in "${!kinds[@]}"; do
  check "a host that sends ${kinds[$i]} is an error, not a crash" \
    test "$(field "d['hosts'][$((i + 1))]['status']" <<<"$out")" = error
done
check "and the live host's task is still there (status $rc)" test "$rc" -eq 0 -a "$(field "len(d['tasks'])" <<<"$out")" = 1
kill "${hostile_pids[@]}" 2>/dev/null
hostile_pids=()

# A host's words never reach the terminal as escapes, and --json stays JSON for any bytes.
for kind in escapes error_escape empties; do
  serve port python3 "$here/hostile_host.py" 0 "$kind"
  hostile_pids+=("$served_pid")
  settings "127.0.0.1:$port" "$E2E_DIR/no-password"
  "$status_bin" --settings "$E2E_DIR/ini" --json >"$E2E_DIR/$kind.json" 2>"$E2E_DIR/$kind.err"
  "$status_bin" --settings "$E2E_DIR/ini" >"$E2E_DIR/$kind.txt" 2>>"$E2E_DIR/$kind.err"
  check "$kind: nothing written holds a control character" \
    python3 -c 'import sys; d=b"".join(open(f,"rb").read() for f in sys.argv[1:]); sys.exit(any(b<32 and b not in (9,10,13) or b==127 for b in d) or b"\xc2\x9b" in d)' \
    "$E2E_DIR/$kind.json" "$E2E_DIR/$kind.err" "$E2E_DIR/$kind.txt"
  check "$kind: --json is strict UTF-8 JSON" \
    python3 -c 'import json,sys; json.loads(open(sys.argv[1],"rb").read().decode("utf-8","strict"))' "$E2E_DIR/$kind.json"
done
check "escapes: the task is still listed, its name cleaned" \
  test "$(field "d['tasks'][0]['name'].startswith('run\ufffd]0;owned')" <"$E2E_DIR/escapes.json")" = True
check "empties: refused for its size, not read into memory" \
  grep -q "more elements than a reply holds" "$E2E_DIR/empties.json"
kill "${hostile_pids[@]}" 2>/dev/null
hostile_pids=()

# The classic state file: the same top level, one task, no hosts.
printf 'prog=0.25\r\ncpu=3600\r\n' >"$E2E_DIR/state.txt"
out=$("$status_bin" --json "$E2E_DIR/state.txt")
check "classic --json: 25.000%, one task, no hosts" \
  bash -c "python3 -c 'import json,sys; d=json.loads(sys.argv[1]); assert d[\"text\"]==\"25.000%\" and d[\"percentage\"]==25 and len(d[\"tasks\"])==1 and d[\"hosts\"]==[]' '$out'"

echo "e2e boinc status: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
