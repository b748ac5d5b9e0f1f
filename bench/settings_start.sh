#!/usr/bin/env bash
# Start to window of two builds of the gadget on a 100 MB settings file whose [SYSTEM] section is
# its last (every setting read goes through the whole file), alternating run by run, on a display
# of its own without a window manager. Usage: settings_start.sh NORVALUME_A NORVALUME_B MAP_WAIT [RUNS]
set -u
a=$1 b=$2 map_wait=$3 runs=${4:-4}
dir=$(mktemp -d)
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$dir/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$dir/display")"
for v in a b; do
  mkdir -p "$dir/$v"
  cp "${!v}" "$dir/$v/norvalume"
  cp "$(dirname "$0")/../resources/sample-state.txt" "$dir/$v/state.txt"
  python3 - "$dir/$v/Norvalume.ini" <<'PY'
import sys
line = "; a line a user or a tool wrote into the settings file, kept as it is\r\n"
with open(sys.argv[1], "w", newline="") as f:
    f.write("[OTHER]\r\n" + line * (100 * 1024 * 1024 // len(line)))
    f.write("[SYSTEM]\r\nPOSX=100\r\nPOSY=100\r\nPAUSEMIN=1\r\n")
PY
done
echo "run  build  start_to_window_ms"
for i in $(seq "$runs"); do
  for v in a b; do
    read -r pid ms <<<"$("$map_wait" norvalume "$dir/$v/norvalume")"
    kill "$pid"
    while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
    echo "$i    $v      $ms"
  done
done
