#!/usr/bin/env bash
# The gadget against a minimal Qt 6 tray program built with the same flags, on a desktop of its own:
# peak resident memory, time from start to the window shown, and (with --idle) five idle minutes.
# Usage: gui_bench.sh path/to/norvalume path/to/minimal_tray [--idle]
set -uo pipefail
gadget=$1
minimal=$2
E2E_DIR=$(mktemp -d)
source "$(dirname "$0")/../tests/e2e/desktop.sh"
trap 'desktop_stop; rm -rf "$E2E_DIR"' EXIT
desktop_start
app=$E2E_DIR/app
mkdir -p "$app"
cp "$gadget" "$app/norvalume"
cp "$minimal" "$app/minimal_tray"
printf '[SYSTEM]\r\nPAUSEMIN=1\r\n' >"$app/Norvalume.ini"
cp "$(dirname "$0")/../resources/sample-state.txt" "$app/state.txt"

now() { date +%s%N; }
measure() {  # program class runs [argument]: mean milliseconds from start to shown, and peak KiB
  local total=0 hwm=0 t0 pid
  for _ in $(seq "$3"); do
    t0=$(now)
    "$1" ${4:-} >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --classname "$2" >/dev/null 2>&1
    total=$((total + ($(now) - t0) / 1000000))
    sleep 1
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null
  done
  echo "$((total / $3)) $hwm"
}
read -r gadget_ms gadget_kb <<<"$(measure "$app/norvalume" norvalume 10)"
read -r minimal_ms minimal_kb <<<"$(measure "$app/minimal_tray" minimal_tray 10)"
read -r text_ms text_kb <<<"$(measure "$app/minimal_tray" minimal_tray 10 --text)"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.3f", a/b}'; }
echo "start to shown (mean of 10): norvalume ${gadget_ms} ms; minimal ${minimal_ms} ms (ratio $(ratio "$gadget_ms" "$minimal_ms")); minimal with text ${text_ms} ms (ratio $(ratio "$gadget_ms" "$text_ms"))"
echo "peak resident memory: norvalume ${gadget_kb} KiB; minimal ${minimal_kb} KiB (ratio $(ratio "$gadget_kb" "$minimal_kb")); minimal with text ${text_kb} KiB (ratio $(ratio "$gadget_kb" "$text_kb"))"

if [ "${3:-}" = "--idle" ]; then
  "$app/norvalume" >/dev/null 2>&1 &
  pid=$!
  xdotool search --sync --onlyvisible --classname norvalume >/dev/null 2>&1
  sleep 5
  sample() { echo "$(awk '/ctxt_switches/ {s += $2} END {print s}' /proc/$pid/task/*/status) $(awk '{t += $14 + $15} END {print t}' /proc/$pid/task/*/stat)"; }
  read -r switches0 ticks0 <<<"$(sample)"
  # Every ten seconds: which stretches of time had the process wake at all.
  active=""
  last=$switches0
  for i in $(seq 30); do
    sleep 10
    read -r now_switches _ <<<"$(sample)"
    [ "$now_switches" -gt "$last" ] && active="$active $((i * 10))s(+$((now_switches - last)))"
    last=$now_switches
  done
  read -r switches1 ticks1 <<<"$(sample)"
  hz=$(getconf CLK_TCK)
  echo "five idle minutes (PAUSEMIN=1): $((switches1 - switches0)) context switches over all threads, $(( (ticks1 - ticks0) * 1000 / hz )) ms of CPU"
  echo "ten-second stretches with any wake-up:${active:- none}"
  kill "$pid"
fi
