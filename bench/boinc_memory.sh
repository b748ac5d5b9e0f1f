#!/usr/bin/env bash
# Peak resident memory of norvalume-status watching 3 hosts of 100 running tasks each (fake hosts
# of the tests' own), against the same command on the classic sample state file, side by side.
# Usage: bench/boinc_memory.sh path/to/norvalume-status [ROUNDS]
set -euo pipefail
status=$1
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
hosts=""
for i in 0 1 2; do
  python3 "$here/../tests/e2e/hostile_host.py" 0 many >"$work/port$i" &
  pids+=($!)
  until [ -s "$work/port$i" ]; do sleep 0.1; done
  hosts="$hosts${hosts:+, }127.0.0.1:$(cat "$work/port$i")"
done
printf '[SYSTEM]\r\n[BOINC]\r\nHOSTS=%s\r\n' "$hosts" >"$work/boinc.ini"
cp "$here/../resources/sample-state.txt" "$work/state.txt"
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
echo "round  classic_kB  boinc_3x100_kB  tasks"
for r in $(seq "$rounds"); do
  classic=$(peak "$status" "$work/state.txt")
  boinc=$(peak "$status" --settings "$work/boinc.ini")
  tasks=$("$status" --settings "$work/boinc.ini" --json | python3 -c 'import json,sys; print(len(json.load(sys.stdin)["tasks"]))')
  echo "$r      $classic        $boinc           $tasks"
done
