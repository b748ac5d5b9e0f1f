#!/usr/bin/env bash
# The gadget against a minimal Qt 6 tray program (minimal_tray: a label and a tray icon, both
# updated every minute), built with the same flags, on a display of their own (Xvfb and trayer, no
# window manager, so that map_wait sees the programs' own windows mapped).
#  - start to window: map_wait's time from just before the start to the window's map event;
#  - resident memory: VmRSS a second after the map, and the peak (VmHWM);
#  - with --idle: ten minutes, counted by perf stat from the fifth second on with every thread
#    the program ever has, in one-minute intervals of which the first ten count (the way each
#    program ends is not idle time): context switches and CPU time, with the spread of the
#    minutes' ratios. Both refresh every minute.
# The two programs alternate run by run; medians, the middle half, and ratios gadget / minimal.
# Usage: gui_bench.sh NORVALUME MINIMAL_TRAY MAP_WAIT [RUNS] [--idle]
set -uo pipefail
gadget=$1 minimal=$2 map_wait=$3 runs=${4:-20} idle=${5:-}
dir=$(mktemp -d)
cleanup() {
  pkill -P $$ 2>/dev/null
  kill "${TRAYER_PID:-}" "${XVFB_PID:-}" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$dir/display" 2>/dev/null &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$dir/display")"
trayer --edge bottom --align right --widthtype request --height 32 >/dev/null 2>&1 &
TRAYER_PID=$!
sleep 1

app=$dir/app
mkdir -p "$app"
cp "$gadget" "$app/norvalume"
cp "$minimal" "$app/minimal_tray"
printf '[SYSTEM]\r\nPOSX=1500\r\nPOSY=1500\r\nPAUSEMIN=1\r\n' >"$app/Norvalume.ini"
cp "$(dirname "$0")/../resources/sample-state.txt" "$app/state.txt"

# one NAME: a start of the program; appends "ms rss hwm" to $dir/NAME.
one() {
  local pid ms
  read -r pid ms <<<"$("$map_wait" "$1" "$app/$1")"
  sleep 1
  echo "$ms $(awk '/VmRSS/ {r = $2} /VmHWM/ {h = $2} END {print r, h}' "/proc/$pid/status")" >>"$dir/$1"
  kill "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
}
for i in $(seq "$runs"); do
  if [ $((i % 2)) -eq 0 ]; then one norvalume; one minimal_tray; else one minimal_tray; one norvalume; fi
done

/usr/bin/python3 - "$dir/norvalume" "$dir/minimal_tray" <<'PY'
import statistics, sys
def load(path):
    return [tuple(float(v) for v in line.split()) for line in open(path)]
gadget, minimal = load(sys.argv[1]), load(sys.argv[2])
def spread(values):
    q = statistics.quantiles(values, n=4)
    return f"{statistics.median(values):.1f} (middle half {q[0]:.1f} … {q[2]:.1f})"
for column, name in ((0, "start to window, ms"), (1, "resident a second later, KiB"), (2, "peak resident, KiB")):
    g = [row[column] for row in gadget]
    m = [row[column] for row in minimal]
    ratios = [a / b for a, b in zip(g, m)]
    q = statistics.quantiles(ratios, n=4)
    print(f"{name}: norvalume {spread(g)}; minimal {spread(m)}; "
          f"ratio {statistics.median(ratios):.3f} (middle half {q[0]:.3f} … {q[2]:.3f})")
print(f"runs: {len(gadget)} each, alternating")
PY

if [ "$idle" = "--idle" ]; then
  # Both at once: an idle program's count does not depend on the other.
  for name in norvalume minimal_tray; do
    perf stat -x, -I 60000 -e context-switches,task-clock -D 5000 -o "$dir/$name.perf" \
      -- "$app/$name" >/dev/null 2>&1 &
  done
  sleep 620
  pkill -INT -f "$app/norvalume"
  pkill -INT -f "$app/minimal_tray"
  sleep 2
  # Lines: time, count, unit, event, ...: ten one-minute intervals of each event, each minute's
  # ratio gadget / minimal, their median and middle half.
  /usr/bin/python3 - "$dir/norvalume.perf" "$dir/minimal_tray.perf" <<'PY'
import statistics, sys
def minutes(path, event):
    rows = [line.split(",") for line in open(path) if not line.startswith("#") and line.count(",") > 3]
    return [float(r[1]) for r in rows if event in r[3]][:10]
for event, unit in (("context-switches", "switches"), ("task-clock", "ms of CPU")):
    g, m = minutes(sys.argv[1], event), minutes(sys.argv[2], event)
    ratios = [a / b for a, b in zip(g, m) if b > 0]
    q = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else (0, 0, 0)
    print(f"ten idle minutes, {event}: norvalume {sum(g):.1f}, minimal {sum(m):.1f} {unit}; "
          f"ratio {sum(g) / sum(m):.3f}, per minute median {statistics.median(ratios):.3f} "
          f"(middle half {q[0]:.3f} … {q[2]:.3f}, {len(ratios)} minutes)")
PY
fi
