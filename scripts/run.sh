#!/usr/bin/env bash
# Installs what is missing, builds, and starts the gadget on the sample work unit. Without a
# display it runs the gadget for a few seconds on a virtual desktop of its own and saves a picture.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh build gui
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DNORVALUME_GUI=ON -DNORVALUME_TESTS=OFF >/dev/null
cmake --build build/run

# The program reads its settings beside itself: give it a folder with a settings and a state file.
app=$root/build/run/sample
mkdir -p "$app"
cp build/run/app/norvalume build/run/app/norvalume-status "$app/"
cp resources/sample-state.txt "$app/state.txt"
[ -f "$app/Norvalume.ini" ] || printf '[SYSTEM]\r\n' >"$app/Norvalume.ini"
echo "Status of the sample work unit:"
"$app/norvalume-status"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the gadget from $app (right-click it for its menu; choose 終了 to exit)."
  exec "$app/norvalume"
fi

bash scripts/install-deps.sh test
work=$(mktemp -d)
E2E_DIR=$work
# shellcheck source=../tests/e2e/desktop.sh
source tests/e2e/desktop.sh
gadget=
stop() {
  [ -n "$gadget" ] && { kill "$gadget" 2>/dev/null; wait "$gadget" 2>/dev/null || true; }
  desktop_stop
  rm -rf "$work"
}
trap stop EXIT
desktop_start
"$app/norvalume" &
gadget=$!
wait_for window_of norvalume 150 || { echo "The gadget did not show its window." >&2; exit 1; }
sleep 3
picture=$root/build/run/norvalume-screenshot.png
screenshot "$picture"
echo
echo "No display here, so the gadget ran for a few seconds on a virtual one (Xvfb, openbox, trayer)."
echo "What it showed: $picture"
echo "On a desktop, run it with: $app/norvalume"
