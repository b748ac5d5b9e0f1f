#!/usr/bin/env bash
# The Linux gadget as a person uses it, on a desktop of its own: Xvfb, openbox and trayer, with
# xdotool pressing and dragging. Usage: linux_gadget_test.sh path/to/norvalume [SCREENSHOT.png]
set -uo pipefail
gadget=$1
keep_screenshot=${2:-}
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$(dirname "$0")/desktop.sh"
cleanup() {
  pkill -P $$ -x norvalume 2>/dev/null
  desktop_stop
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT
desktop_start

# A program folder of its own, with a settings file that has lines of the user's own.
app=$E2E_DIR/app
mkdir -p "$app"
cp "$gadget" "$app/norvalume"
printf '; my settings\r\n[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\nFORECOLOR=16777215\r\n\r\n[OTHER]\r\nKEEP=me\r\n' >"$app/Norvalume.ini"
printf 'ncfft=458752\r\ncpu=21947.25\r\nprog=0.631873\r\nbs_power=21.4\r\n' >"$app/state.txt"
touch -d '2026-12-22 00:00:00' "$app/state.txt"
ini_before=$(cat "$app/Norvalume.ini")

(cd / && exec "$app/norvalume") >"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
check "the status window appears" wait_for window_of norvalume 150
win=$(window_of norvalume 150)
read -r x y w h <<<"$(geometry_of "$win")"
check "it stands at 400, 200 (POSY 6000 twips left, POSX 3000 twips down)" test "$x $y" = "400 200"
check "it is about 150 × 47 pixels" test "$w $h" = "150 47"
state=$(xprop -id "$win" _NET_WM_STATE)
check "it is above other windows" grep -q _NET_WM_STATE_ABOVE <<<"$state"
check "the taskbar skips it" grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$state"
check "its icon docks in the tray" wait_for tray_icon_of norvalume

shot=$E2E_DIR/shot.png
# Waited for until the skin and the percentage are both drawn: the label may come a moment later.
drawn() { shot_shows "$shot" 30x30+402+202 0.12 && [ "$(coloured "$shot" 40x16+505+216 white)" -ge 25 ]; }
wait_for drawn
[ -n "$keep_screenshot" ] && "$CONVERT" "$shot" -crop 190x80+380+180 +repage "$keep_screenshot"
# Skin: the dark blue banner on the left; label: light digits at 104…145, 16…33; bar: lit at 63 %.
check "the skin is drawn" awk -v b="$(blueness "$shot" 30x30+402+202)" 'BEGIN { exit !(b > 0.12) }'
# Counted in pixels of the text's colour: the skin has a star or two in these boxes, the texts
# many times more in any face.
check "the percentage label shows" test "$(coloured "$shot" 40x16+505+216 white)" -ge 25
check "the bar is filled to its value" awk -v lit="$(blueness "$shot" 50x6+444+235)" -v dark="$(blueness "$shot" 30x6+512+235)" \
  'BEGIN { exit !(lit > 0.5 && dark < 0.25) }'
check "the finish line is printed on the skin" test "$(coloured "$shot" 100x12+434+203 white)" -ge 60

# A left drag on the skin moves the window.
xdotool mousemove 410 230 sleep 0.2 mousedown 1 sleep 0.2 mousemove 430 240 sleep 0.1 mousemove 470 270 sleep 0.1 \
  mousemove 510 290 sleep 0.3 mouseup 1
check "a left drag moves it to 500, 260" wait_for at "$win" 500 260

# A right click opens the menu; N minimises.
menu_shown() { menu_of norvalume; }
xdotool mousemove 520 280 click 3
check "a right click opens the pop-up menu" wait_for menu_shown
press_in_menu n menu_shown
check "minimise hides the window" wait_for bash -c "! xdotool search --onlyvisible --class norvalume | grep -qx $win"
check "the icon stays while hidden" tray_icon_of norvalume

# The tray restarting drops the icon; it docks again in the new tray.
tray_stop
tray_start
check "the icon docks again after the tray restarts" wait_for tray_icon_of norvalume

# The icon's left button leaves a hidden window hidden; its right button opens the same menu.
read -r ix iy <<<"$(tray_icon_of norvalume)"
xdotool mousemove "$ix" "$iy" click 1
sleep 0.5
check "a left click on the icon leaves the window hidden" test -z "$(window_of norvalume 150)"
xdotool mousemove "$ix" "$iy" click 3
press_in_menu t menu_shown
check "the icon's menu brings the window back" wait_for window_of norvalume 150
win=$(window_of norvalume 150)
read -r x y _ _ <<<"$(geometry_of "$win")"
check "at its old place" test "$x $y" = "500 260"
check "no longer topmost after the switch" bash -c "! xprop -id $win _NET_WM_STATE | grep -q ABOVE"
check "and still skipped by the taskbar" bash -c "xprop -id $win _NET_WM_STATE | grep -q SKIP_TASKBAR"

# The version item: the about box replaces the window until a key closes it.
xdotool mousemove 520 280 click 3
press_in_menu a menu_shown
check "the version item opens the about box" wait_for window_of norvalume 297
check "while the status window is hidden" test -z "$(window_of norvalume 150)"
xdotool key F5
check "any key closes it" wait_for bash -c "! xdotool search --onlyvisible --class norvalume | while read w; do xwininfo -id \$w | grep -q 'Width: 297\$' && echo x; done | grep -q x"
check "and the status window is back" wait_for window_of norvalume 150
win=$(window_of norvalume 150)
check "still without a taskbar or pager entry" bash -c "xprop -id $win _NET_WM_STATE | grep SKIP_TASKBAR | grep -q SKIP_PAGER"

# Exit from the window's menu: the icon goes, the settings are written, the program ends.
xdotool mousemove 520 280 click 3
press_in_menu x menu_shown
check "exit ends the program" wait_for bash -c "! kill -0 $pid"
check "exit removes the icon" not tray_icon_of norvalume
saved=$(cat "$app/Norvalume.ini")
expected=$(printf '; my settings\r\n[SYSTEM]\r\nPOSX=3900\r\nPOSY=7500\r\nFORECOLOR=16777215\r\nPAUSEMIN=10\r\nFILE=%s\r\n\r\n[OTHER]\r\nKEEP=me\r\n' "$app/state.txt")
check "the moved position, interval and state file are saved; every other line stays" test "$saved" = "$expected"

# Without a settings file: only the message, then nothing left and nothing written.
bare=$E2E_DIR/bare
mkdir -p "$bare"
cp "$gadget" "$bare/norvalume"
"$bare/norvalume" >"$E2E_DIR/bare.log" 2>&1 &
pid=$!
check "a missing settings file shows the message" wait_for window_of norvalume '[0-9]*'
sleep 0.5
message=$(window_of norvalume '[0-9]*')
check "titled Norvalume" bash -c "xprop -id $message WM_NAME | grep -q '\"Norvalume\"'"
check "and nothing else: no status window" test -z "$(window_of norvalume 150)"
check "and no icon" not tray_icon_of norvalume
dismiss "$message"
check "after OK the program is gone" wait_for bash -c "! kill -0 $pid"
wait "$pid"
check "with status 1: it could not start" test $? -eq 1
check "and no file was written" test "$(ls "$bare")" = "norvalume"

# A skin that is no picture: the message, then the default skin.
printf '[SYSTEM]\r\nBGFILE=%s\r\n' "$app/state.txt" >"$app/Norvalume.ini"
"$app/norvalume" >"$E2E_DIR/skin.log" 2>&1 &
pid=$!
check "a skin that is no picture gives the message" wait_for dialog_of norvalume
check "before the status window shows" not window_of norvalume 150
dismiss "$(dialog_of norvalume)"
check "then the window appears" wait_for window_of norvalume 150
win=$(window_of norvalume 150)
read -r x y _ _ <<<"$(geometry_of "$win")"
check "with the default skin" wait_for shot_shows "$shot" 30x30+$((x + 2))+$((y + 2)) 0.12
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
: "$ini_before"

echo "e2e linux gadget: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
