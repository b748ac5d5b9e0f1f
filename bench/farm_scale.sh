#!/usr/bin/env bash
# One refresh of a farm: a real BOINC client holding 1,000 queued tasks (its replies recorded
# once), then 20 stand-ins answering with those replies; the time and peak memory of
# norvalume-status asking 1 and 20 of them, against the classic sample file, side by side.
# Usage: bench/farm_scale.sh path/to/norvalume-status path/to/science_app [ROUNDS]
set -euo pipefail
status=$1
app=$2
rounds=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null
  bash "$here/../tests/boinc/boinc_host.sh" stop "$work/client"
  rm -rf "$work"
}
trap cleanup EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
tasks=()
for i in $(seq 1000); do tasks+=("queued$i:3600"); done
bash "$here/../tests/boinc/boinc_host.sh" start "$work/client" "$port" "" "$app" "${tasks[@]}" >/dev/null
sleep 2
python3 "$here/replay_host.py" record "$port" "$work/replies"
echo "get_results reply of the real client with 1000 tasks: $(stat -c %s "$work/replies/get_results") bytes"
bash "$here/../tests/boinc/boinc_host.sh" stop "$work/client"
hosts=""
for i in $(seq 20); do
  python3 "$here/replay_host.py" serve 0 "$work/replies" >"$work/port$i" &
  pids+=($!)
  until [ -s "$work/port$i" ]; do sleep 0.1; done
  hosts="$hosts${hosts:+, }127.0.0.1:$(cat "$work/port$i")"
done
printf '[SYSTEM]\r\n[BOINC]\r\nHOSTS=%s\r\n' "${hosts%%,*}" >"$work/one.ini"
printf '[SYSTEM]\r\n[BOINC]\r\nHOSTS=%s\r\n' "$hosts" >"$work/farm.ini"
cp "$here/../resources/sample-state.txt" "$work/state.txt"
measure() { /usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -1; }
echo "tasks seen: $("$status" --settings "$work/farm.ini" --json | python3 -c 'import json,sys; print(len(json.load(sys.stdin)["tasks"]))')"
echo "round  classic_s classic_kB  1x1000_s 1x1000_kB  20x1000_s 20x1000_kB"
for r in $(seq "$rounds"); do
  read -r cs ck <<<"$(measure "$status" "$work/state.txt")"
  read -r os ok <<<"$(measure "$status" --settings "$work/one.ini")"
  read -r fs fk <<<"$(measure "$status" --settings "$work/farm.ini")"
  echo "$r      $cs      $ck       $os     $ok      $fs      $fk"
done
