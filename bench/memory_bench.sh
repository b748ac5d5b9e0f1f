#!/usr/bin/env bash
# Resident memory of the gadget around one refresh of a state file with a 200 MB line, against a
# refresh of an ordinary file: the peak (VmHWM) and what stays (VmRSS) once the refresh is done.
# Runs each gadget given on Qt's offscreen platform. Usage: memory_bench.sh GADGET...
set -euo pipefail
dir=$(mktemp -d)
trap 'pkill -P $$ 2>/dev/null; rm -rf "$dir"' EXIT
mb=$((200 << 20))
printf 'cpu=21947.25\r\nprog=0.631873\r\n' >"$dir/ordinary.txt"
{ printf 'cpu=5\r\n'; head -c $mb /dev/zero | tr '\0' 'x'; } >"$dir/no-word.txt"
{ printf 'cpu=5\r\nprog=0.'; head -c $mb /dev/zero | tr '\0' '5'; } >"$dir/long-value.txt"
{ printf 'cpu=5\r\n'; head -c $mb /dev/zero | tr '\0' 'x'; printf ' prog=0.5'; } >"$dir/word-at-end.txt"

# kib GADGET STATE: "peak now" in KiB, two seconds after the start's refresh.
kib() {
  local app=$dir/app pid
  rm -rf "$app" && mkdir -p "$app"
  cp "$1" "$app/norvalume"
  printf '[SYSTEM]\r\nPOSX=1500\r\nPOSY=1500\r\nFILE=%s\r\n' "$2" >"$app/Norvalume.ini"
  QT_QPA_PLATFORM=offscreen "$app/norvalume" >/dev/null 2>&1 &
  pid=$!
  sleep 3
  awk '/VmHWM/ {peak = $2} /VmRSS/ {now = $2} END {print peak, now}' "/proc/$pid/status"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

for gadget in "$@"; do
  read -r base_peak base_now <<<"$(kib "$gadget" "$dir/ordinary.txt")"
  echo "$gadget: ordinary file: peak $base_peak KiB, after $base_now KiB"
  for file in no-word long-value word-at-end; do
    read -r peak now <<<"$(kib "$gadget" "$dir/$file.txt")"
    printf '  %-12s peak +%6d KiB, after +%6d KiB\n' "$file" $((peak - base_peak)) $((now - base_now))
  done
done
