#!/usr/bin/env bash
# Peak resident memory and time of reading (norvalume-status --settings) and saving (settings_save,
# the exit's save) a settings file of 100 MB of user lines, against the same on the sample
# settings file, side by side. Usage: bench/settings_memory.sh path/to/norvalume-status
# path/to/settings_save [ROUNDS]
set -euo pipefail
status=$1
save=$2
rounds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/../resources/sample-state.txt" "$work/state.txt"
printf '[SYSTEM]\r\nPAUSEMIN=1\r\nFILE=%s\r\n' "$work/state.txt" >"$work/small.ini"
python3 - "$work/big.ini" "$work/state.txt" <<'PY'
import sys
line = "; a line a user or a tool wrote into the settings file, kept as it is\r\n"
with open(sys.argv[1], "w", newline="") as f:
    f.write("[OTHER]\r\n" + line * (100 * 1024 * 1024 // len(line)))
    f.write("[SYSTEM]\r\nPAUSEMIN=1\r\nFILE=%s\r\n" % sys.argv[2])
PY
size_kb=$(($(stat -c %s "$work/big.ini") / 1024))
run() { /usr/bin/time -f '%M %e' "$@" 2>&1 >/dev/null | tail -1; }
echo "file: $size_kb kB"
echo "round  read_small_kB read_big_kB  read_big_s  save_small_kB save_big_kB  save_big_s"
for r in $(seq "$rounds"); do
  read -r rs _ <<<"$(run "$status" --settings "$work/small.ini")"
  read -r rb rbt <<<"$(run "$status" --settings "$work/big.ini")"
  read -r ss _ <<<"$(run "$save" "$work/small.ini")"
  read -r sb sbt <<<"$(run "$save" "$work/big.ini")"
  echo "$r      $rs          $rb      $rbt        $ss          $sb      $sbt"
done
echo "peaks over the file's size: read (big - small) / file, save the same; the target is at most 2"
