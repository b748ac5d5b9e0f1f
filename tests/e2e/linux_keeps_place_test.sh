#!/usr/bin/env bash
# The Linux gadget keeps the user's place and stays reachable: signals and a dying display still
# save, places no screen shows are brought back, a second monitor's place survives, a second start
# shows the first, and a hidden window always has a way back. Usage: linux_keeps_place_test.sh
# path/to/norvalume
set -uo pipefail
gadget=$1
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$(dirname "$0")/desktop.sh"
cleanup() {
  pkill -P $$ -x norvalume 2>/dev/null
  desktop_stop
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT

app=$E2E_DIR/app
mkdir -p "$app"
cp "$gadget" "$app/norvalume"
printf 'cpu=21947.25\r\nprog=0.631873\r\n' >"$app/state.txt"
start() {  # settings: starts the gadget on them, leaves $pid and $win
  printf '%b' "$1" >"$app/Norvalume.ini"
  (cd / && exec "$app/norvalume") >>"$E2E_DIR/gadget.log" 2>&1 &
  pid=$!
  wait_for window_of norvalume 150
  win=$(window_of norvalume 150)
}
ended() { ! kill -0 "$pid" 2>/dev/null; }
drag_by_100_60() {  # x y on the window; waits until it has moved
  local wx wy
  read -r wx wy _ <<<"$(geometry_of "$win")"
  xdotool mousemove "$1" "$2" sleep 0.2 mousedown 1 sleep 0.2 mousemove $(($1 + 20)) $(($2 + 10)) sleep 0.1 \
    mousemove $(($1 + 60)) $(($2 + 40)) sleep 0.1 mousemove $(($1 + 100)) $(($2 + 60)) sleep 0.3 mouseup 1
  wait_for at "$win" $((wx + 100)) $((wy + 60))
}

desktop_start

# SIGTERM after a drag: the same unload as the exit item.
start '; mine\r\n[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n'
drag_by_100_60 410 230
kill -TERM "$pid"
check "SIGTERM ends the gadget" wait_for ended
check "and saves where it was dragged to" grep -q $'POSX=3900\r' "$app/Norvalume.ini"
check "both coordinates" grep -q $'POSY=7500\r' "$app/Norvalume.ini"
check "keeping the user's lines" grep -q '^; mine' "$app/Norvalume.ini"
check "its icon is gone" wait_for not tray_icon_of norvalume

# Where no window manager keeps windows off panels (a 40-pixel panel on top, 48 pixels of
# taskbar at the foot): places partly under them stand; a place no screen shows comes back onto
# the work area, the file left as it was.
wm_stop
xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_WORKAREA
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA 0,40,1024,680
stop() { kill -TERM "$pid"; wait_for ended; }
for place in "0 0" "300 721"; do
  read -r px py <<<"$place"
  start "[SYSTEM]\r\nPOSX=$((py * 15))\r\nPOSY=$((px * 15))\r\n"
  check "a place partly under a panel stands ($px, $py)" wait_for at "$win" "$px" "$py"
  stop
  check "and the exit saves it" grep -q $'POSX='$((py * 15))$'\r' "$app/Norvalume.ini"
done
start '[SYSTEM]\r\nPOSX=-9000\r\nPOSY=60000\r\n'
read -r x y w h <<<"$(geometry_of "$win")"
check "a place off every screen comes back whole on the work area (at $x, $y)" \
  test "$x" -ge 0 -a "$y" -ge 40 -a $((x + w)) -le 1024 -a $((y + h)) -le 720
check "the file is not touched by that" grep -q $'POSY=60000\r' "$app/Norvalume.ini"
stop
wm_start

# Under a window manager that keeps new windows off the space a panel reserves (openbox, with a
# 40-pixel panel on top that sets its strut): the place the user chose stands, and is saved as it
# was, so it never drifts from one run to the next.
tray_stop
trayer --edge top --height 40 --SetDockType true --SetPartialStrut true --transparent false \
  --tint 0x202020 >"$E2E_DIR/top-panel.log" 2>&1 &
top_panel=$!
reserved() { xprop -root _NET_WORKAREA | grep -q '= 0, 40, '; }
wait_for reserved
start '[SYSTEM]\r\nPOSX=0\r\nPOSY=0\r\n'
check "under openbox, a place under a panel that reserves its space stands (0, 0)" wait_for at "$win" 0 0 ||
  echo "  it stands at $(geometry_of "$win"), window $win of $(xdotool search --onlyvisible --class norvalume | tr '\n' ' ')"
stop
check "and the exit saves it as it was" grep -q $'^POSX=0\r$' "$app/Norvalume.ini"
check "both coordinates" grep -q $'^POSY=0\r$' "$app/Norvalume.ini"
kill "$top_panel" 2>/dev/null
wait "$top_panel" 2>/dev/null
tray_start

start '[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n'
read -r x y _ _ <<<"$(geometry_of "$win")"

# A second start with the same settings file shows the first and writes nothing.
check "the icon docks" wait_for tray_icon_of norvalume
menu_shown() { menu_of norvalume; }
xdotool mousemove $((x + 80)) $((y + 20)) click 3
press_in_menu n menu_shown
check "minimise hides the window while the icon is shown" wait_for bash -c "xwininfo -id $win | grep -q IsUnMapped"
ini_before=$(cat "$app/Norvalume.ini")
(cd / && exec "$app/norvalume") >>"$E2E_DIR/gadget.log" 2>&1 &
second=$!
check "a second start ends at once" wait_for bash -c "! kill -0 $second"
check "the first is still running" kill -0 "$pid"
check "and shows its window again" wait_for window_of norvalume 150
win=$(window_of norvalume 150)  # Qt maps a new native window when it shows one again
statuses() { for w in $(xdotool search --onlyvisible --class norvalume); do xwininfo -id "$w" | grep -q 'Width: 150$' && echo "$w"; done | wc -l; }
check "one status window only" test "$(statuses)" -eq 1
check "the second wrote nothing" test "$(cat "$app/Norvalume.ini")" = "$ini_before"
# The same file under other spellings of its path is the same gadget.
ln -s "$app" "$E2E_DIR/link"
for spelling in "$app/./Norvalume.ini" "$app//Norvalume.ini" "$app/../app/Norvalume.ini" \
  "$E2E_DIR/link/Norvalume.ini" "Norvalume.ini"; do
  (cd "$app" && exec "$app/norvalume" --settings "$spelling") >>"$E2E_DIR/gadget.log" 2>&1 &
  other=$!
  check "a start on $spelling ends at once" wait_for bash -c "! kill -0 $other"
done
check "still one status window" test "$(statuses)" -eq 1

# No tray: minimise would strand the window, so it does nothing.
tray_stop
sleep 0.5
xdotool mousemove $((x + 80)) $((y + 20)) click 3
press_in_menu n menu_shown
sleep 0.5
check "without a tray minimise leaves the window shown" bash -c "xwininfo -id $win | grep -q IsViewable"
kill -TERM "$pid"
wait_for ended
tray_start

# A byte-order mark from an editor: the settings apply, and no second section appears.
start '\xEF\xBB\xBF[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n'
read -r x y _ <<<"$(geometry_of "$win")"
check "a settings file with a byte-order mark applies (at $x, $y)" test "$x $y" = "400 200"
kill -TERM "$pid"
wait_for ended
check "and keeps one [SYSTEM] section" test "$(grep -c 'SYSTEM' "$app/Norvalume.ini")" -eq 1
check "and its mark" test "$(head -c 3 "$app/Norvalume.ini" | od -An -tx1 | tr -d ' ')" = efbbbf

# The display dies after a drag: the place last known is saved.
start '[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n'
drag_by_100_60 410 230
kill "$XVFB_PID"
check "when the display dies the gadget ends" wait_for ended
check "having saved where it was dragged to" grep -q $'POSY=7500\r' "$app/Norvalume.ini"
desktop_stop

# A wide desktop, as two monitors side by side: a place on the right half of the second survives.
DESKTOP_SCREEN=3840x1080x24 desktop_start
start '[SYSTEM]\r\nPOSX=3000\r\nPOSY=37500\r\n'
read -r x y _ <<<"$(geometry_of "$win")"
check "a place on a second monitor comes back there (at $x, $y)" test "$x $y" = "2500 200"
kill -TERM "$pid"
wait_for ended
check "and is saved as it was" grep -q $'POSY=37500\r' "$app/Norvalume.ini"

echo "e2e linux keeps place: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
