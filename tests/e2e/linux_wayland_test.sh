#!/usr/bin/env bash
# The Linux edition on a Wayland session: a headless Weston, with an X server beside it as Xwayland
# would be, and then alone. Usage: linux_wayland_test.sh path/to/norvalume [SCREENSHOT.png]
set -uo pipefail
gadget=$1
keep_screenshot=${2:-}
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$(dirname "$0")/desktop.sh"
cleanup() {
  pkill -P $$ -x norvalume 2>/dev/null
  [ -n "${WESTON_PID:-}" ] && kill "$WESTON_PID" 2>/dev/null && wait "$WESTON_PID" 2>/dev/null
  desktop_stop
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT
desktop_start

export XDG_RUNTIME_DIR=$E2E_DIR/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=norvalume-e2e
# --debug lets weston-screenshooter take pictures; pixman, so that there are pixels to take.
weston --backend=headless-backend.so --use-pixman --socket=$socket --idle-time=0 --debug \
  --width=800 --height=600 >"$E2E_DIR/weston.log" 2>&1 &
WESTON_PID=$!
check "weston starts" wait_for test -S "$XDG_RUNTIME_DIR/$socket"
sleep 1  # its shell's panel draws once

# wayland_shot FILE: the compositor's picture of its screen.
wayland_shot() {
  local dir=$E2E_DIR/shots
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && WAYLAND_DISPLAY=$socket timeout 10 weston-screenshooter) >/dev/null 2>&1 || return 1
  mv "$dir"/*.png "$1"
}
# Pixels that differ between two pictures below the panel (whose clock may change).
changed_pixels() {
  "$CONVERT" "$1" -crop 800x560+0+40 +repage "$E2E_DIR/a.png"
  "$CONVERT" "$2" -crop 800x560+0+40 +repage "$E2E_DIR/b.png"
  compare -metric AE "$E2E_DIR/a.png" "$E2E_DIR/b.png" null: 2>&1 | cut -d' ' -f1
}

app=$E2E_DIR/app
mkdir -p "$app"
cp "$gadget" "$app/norvalume"
printf 'prog=0.631873\r\ncpu=21947.25\r\n' >"$app/state.txt"
# Twips that are no whole pixel: a save from the window's place would write them rounded.
start_settings=$(printf '[SYSTEM]\r\nPOSX=3907\r\nPOSY=7493\r\n')
printf '%s' "$start_settings" >"$app/Norvalume.ini"
session=(XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=$socket WAYLAND_DEBUG=1)

# A Wayland session with an X server: the gadget runs through X11, where it has a place.
env "${session[@]}" "$app/norvalume" >"$E2E_DIR/both.log" 2>&1 &
pid=$!
check "with Xwayland beside, the window appears on the X display" wait_for window_of norvalume 150
check "and nothing is drawn through Wayland" bash -c "! grep -q wl_display '$E2E_DIR/both.log'"
win=$(window_of norvalume 150)
read -r x y _ _ <<<"$(geometry_of "$win")"
check "at the saved place" test "$x $y" = "500 260"
menu_shown() { menu_of norvalume; }
xdotool mousemove $((x + 20)) $((y + 20)) click 3
press_in_menu x menu_shown
check "its menu ends it" wait_for bash -c "! kill -0 $pid"
check "and saves the place" bash -c "grep -q 'POSX=3900' '$app/Norvalume.ini' && grep -q 'POSY=7500' '$app/Norvalume.ini'"

# The user's own choice of platform wins.
printf '%s' "$start_settings" >"$app/Norvalume.ini"
env "${session[@]}" QT_QPA_PLATFORM=wayland "$app/norvalume" >"$E2E_DIR/chosen.log" 2>&1 &
pid=$!
check "QT_QPA_PLATFORM=wayland gives a Wayland window" wait_for grep -q 'xdg_toplevel' "$E2E_DIR/chosen.log"
sleep 0.5
check "and none on the X display" test -z "$(window_of norvalume 150)"
kill -TERM "$pid"
check "it ends on SIGTERM" wait_for bash -c "! kill -0 $pid"

# Wayland alone: native, shown by the compositor, and the place it cannot know is left alone.
printf '%s' "$start_settings" >"$app/Norvalume.ini"
wayland_shot "$E2E_DIR/before.png"
env -u DISPLAY "${session[@]}" "$app/norvalume" >"$E2E_DIR/native.log" 2>&1 &
pid=$!
check "without X it starts as a Wayland window" wait_for grep -q 'xdg_toplevel' "$E2E_DIR/native.log"
check "and draws into it" wait_for grep -q 'wl_surface@[0-9]*.attach(wl_buffer' "$E2E_DIR/native.log"
sleep 1
check "the compositor takes a picture" wayland_shot "$E2E_DIR/native.png"
changed=$(changed_pixels "$E2E_DIR/before.png" "$E2E_DIR/native.png")
check "which shows a window of about 150 × 47 pixels (changed: $changed)" \
  awk -v n="$changed" 'BEGIN { exit !(n > 0.7 * 150 * 47 && n < 1.3 * 150 * 47) }'
[ -n "$keep_screenshot" ] && cp "$E2E_DIR/native.png" "$keep_screenshot"
kill -TERM "$pid"
wait "$pid"
check "SIGTERM ends it cleanly" test $? -eq 0
saved=$(cat "$app/Norvalume.ini")
check "POSX and POSY stay as they were" bash -c "grep -q 'POSX=3907' <<<'$saved' && grep -q 'POSY=7493' <<<'$saved'"
check "while the interval and state file are saved" \
  bash -c "grep -q 'PAUSEMIN=10' <<<'$saved' && grep -q 'FILE=$app/state.txt' <<<'$saved'"

echo "e2e linux wayland: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
