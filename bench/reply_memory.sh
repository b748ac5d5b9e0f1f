#!/usr/bin/env bash
# Peak resident memory of norvalume-status reading a host's 16 MB reply of empty elements, alone and
# under four spellings of one address, against a host of 100 running tasks, side by side.
# Usage: bench/reply_memory.sh path/to/norvalume-status [ROUNDS]
set -euo pipefail
status=$1
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
start() {  # KIND: a hostile host of that kind; prints its port
  python3 "$here/../tests/e2e/hostile_host.py" 0 "$1" >"$work/$1.port" &
  pids+=($!)
  until [ -s "$work/$1.port" ]; do sleep 0.1; done
  cat "$work/$1.port"
}
many=$(start many)
empties=$(start empties)
ini() { printf '[SYSTEM]\r\n[BOINC]\r\nHOSTS=%s\r\nPASSWORD_FILE=%s\r\n' "$2" "$work/none" >"$work/$1.ini"; }
ini many "127.0.0.1:$many"
ini empties "127.0.0.1:$empties"
ini spellings "127.0.0.1:$empties, 127.1:$empties, 127.0.1:$empties, 2130706433:$empties"
peak() { /usr/bin/time -f '%M' "$status" --settings "$work/$1.ini" 2>&1 >/dev/null | tail -1; }
echo "round  100_tasks_kB  16MB_empties_kB  four_spellings_kB"
for r in $(seq "$rounds"); do
  echo "$r      $(peak many)         $(peak empties)            $(peak spellings)"
done
