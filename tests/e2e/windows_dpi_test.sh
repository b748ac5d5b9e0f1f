#!/usr/bin/env bash
# norvalume.exe under Wine at 96, 110, 120, 144 and 192 dpi (LogPixels), on a desktop of its own:
# its layout, icon presses posted as the shell posts them, the window tests, whole-twip saves.
# Usage: windows_dpi_test.sh norvalume.exe post_tray_press.exe win32_window_test.exe [SHOT_DIR]
set -uo pipefail
exe=$1
post=$2
window_test=$3
shots=${4:-}
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$(dirname "$0")/desktop.sh"
export WINEDEBUG=-all TZ=UTC WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null
  desktop_stop
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT
# A prefix of its own: the dpi is a setting of the prefix, and other tests share theirs.
if [ -n "${WINEPREFIX:-}" ] && [ -f "$WINEPREFIX/system.reg" ]; then
  wineserver -w 2>/dev/null
  cp -a "$WINEPREFIX" "$E2E_DIR/prefix"
fi
export WINEPREFIX=$E2E_DIR/prefix
wineserver -k 2>/dev/null
desktop_start

app=$E2E_DIR/app
mkdir -p "$app"
cp "$exe" "$app/norvalume.exe"
printf 'cpu=21947.25\r\nprog=0.631873\r\n' >"$app/state.txt"
popups() { xwininfo -root -children | grep -c 'norvalume.exe'; }
menu_shown() { above "$before" popups; }
pixels() { awk -v t="$1" -v d="$2" 'BEGIN { v = t * d / 1440; printf "%d", (v < 0 ? -int(-v + 0.5) : int(v + 0.5)) }'; }

for dpi in 96 110 120 144 192; do
  wineserver -k 2>/dev/null
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w
  # Yellow text, a colour the skin has nowhere: a pixel of it can only be the label's or the line's.
  printf '[SYSTEM]\r\nPOSX=1500\r\nPOSY=3000\r\nFORECOLOR=65535\r\n' >"$app/Norvalume.ini"
  wine "$app/norvalume.exe" >"$E2E_DIR/gadget-$dpi.log" 2>&1 &
  pid=$!
  width=$(pixels 2250 "$dpi")
  for _ in $(seq 6); do window_of norvalume.exe "$width" >/dev/null && break; wait_for window_of norvalume.exe "$width"; done
  win=$(window_of norvalume.exe "$width")
  read -r x y w h <<<"$(geometry_of "$win")"
  expected="$(pixels 3000 "$dpi") $(pixels 1500 "$dpi") $width $(pixels 710 "$dpi")"
  check "$dpi dpi: the window's place and size are its twips at this dpi ($expected)" test "$x $y $w $h" = "$expected"
  skin="$(pixels 300 "$dpi")x$(pixels 300 "$dpi")+$((x + 2))+$((y + 2))"
  label="$(pixels 600 "$dpi")x$(pixels 240 "$dpi")+$((x + $(pixels 1560 "$dpi")))+$((y + $(pixels 240 "$dpi")))"
  # Any face draws "63.187%" with far more solid pixels than this, at its size at this dpi.
  letters=$((20 * dpi * dpi / (96 * 96)))
  label_drawn() { screenshot "$E2E_DIR/shot.png" && [ "$(coloured "$E2E_DIR/shot.png" "$label" yellow)" -ge "$letters" ]; }
  check "$dpi dpi: the percentage is drawn where its label lies" wait_for label_drawn
  [ -n "$shots" ] && "$CONVERT" "$E2E_DIR/shot.png" -crop "$((w + 20))x$((h + 20))+$((x - 10))+$((y - 10))" +repage "$shots/windows-$dpi-dpi.png"
  lit="$(pixels 750 "$dpi")x$(pixels 90 "$dpi")+$((x + $(pixels 660 "$dpi")))+$((y + $(pixels 510 "$dpi")))"
  unlit="$(pixels 300 "$dpi")x$(pixels 90 "$dpi")+$((x + $(pixels 1750 "$dpi")))+$((y + $(pixels 510 "$dpi")))"
  check "$dpi dpi: the skin covers the window" awk -v b="$(blueness "$E2E_DIR/shot.png" "$skin")" 'BEGIN { exit !(b > 0.12) }'
  check "$dpi dpi: the bar is lit to its value at its scaled place" \
    awk -v lit="$(redness "$E2E_DIR/shot.png" "$lit")" -v unlit="$(redness "$E2E_DIR/shot.png" "$unlit")" \
    -v b="$(blueness "$E2E_DIR/shot.png" "$lit")" 'BEGIN { exit !(b > 0.5 && unlit - lit > 0.3) }'

  # The icon's menu takes keys once its owner has the focus, as after a real press on the icon.
  xdotool windowfocus "$win" 2>/dev/null
  before=$(popups)
  wine "$post" left
  sleep 1
  check "$dpi dpi: a left press on the icon opens no menu" test "$(popups)" -eq "$before"
  wine "$post" right
  check "$dpi dpi: a right press on the icon opens the menu" wait_for menu_shown
  press_in_menu x menu_shown
  check "$dpi dpi: its exit item ends the program" wait_for bash -c "! kill -0 $pid"
  check "$dpi dpi: which writes the settings" grep -q 'PAUSEMIN=10' "$app/Norvalume.ini"
  posx=$(sed -n 's/^POSX=\(.*\)\r$/\1/p' "$app/Norvalume.ini")
  posy=$(sed -n 's/^POSY=\(.*\)\r$/\1/p' "$app/Norvalume.ini")
  check "$dpi dpi: the place is saved in whole twips, within a pixel of where it was ($posx, $posy)" \
    awk -v x="$posx" -v y="$posy" -v t="$((1440 / dpi + 1))" \
    'BEGIN { exit !(x ~ /^-?[0-9]+$/ && y ~ /^-?[0-9]+$/ && (x - 1500)^2 <= t^2 && (y - 3000)^2 <= t^2) }'

  wine "$window_test" >"$E2E_DIR/window-test-$dpi.log" 2>&1
  check "$dpi dpi: the window tests pass" \
    bash -c "grep -q '^\[  PASSED  \] 8 tests' '$E2E_DIR/window-test-$dpi.log' && ! grep -q 'SKIPPED\|FAILED' '$E2E_DIR/window-test-$dpi.log'"
  grep -q '^\[  PASSED  \]' "$E2E_DIR/window-test-$dpi.log" || grep -B3 -A8 Failure "$E2E_DIR/window-test-$dpi.log" | head -40
done

echo "e2e windows dpi: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
