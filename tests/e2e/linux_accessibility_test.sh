#!/usr/bin/env bash
# The Linux gadget as a screen reader finds it, through Qt's AT-SPI bridge on an accessibility bus
# of the test's own (at-spi2-core), read with pyatspi: the window's name and description (the
# finish line), the label, the progress bar's role and value as they follow a refresh, the menu's
# items; with no language set, on a Japanese and on an English desktop, and with LANGUAGE=en over
# a Japanese one; the menu from the keyboard. Usage: linux_accessibility_test.sh path/to/norvalume
set -uo pipefail
gadget=$1
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$(dirname "$0")/desktop.sh"
cleanup() {
  pkill -P $$ -x norvalume 2>/dev/null
  [ -n "${ATSPI_PID:-}" ] && kill "$ATSPI_PID" 2>/dev/null
  watcher_stop
  desktop_stop
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT
desktop_start
watcher_start  # the session bus
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_DIR/atspi.log" 2>&1 &
ATSPI_PID=$!
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
tree() { /usr/bin/python3 "$E2E_HERE/atspi_tree.py" Norvalume >"$E2E_DIR/tree" 2>>"$E2E_DIR/tree.err"; }
# has LINE: the tree, read now, holds a line that is exactly LINE (less its indent).
has() { tree && sed 's/^ *//' "$E2E_DIR/tree" | grep -qxF "$1"; }

app=$E2E_DIR/app
mkdir -p "$app"
cp "$gadget" "$app/norvalume"
printf 'cpu=21947.25\r\nprog=0.631873\r\n' >"$app/state.txt"
touch -d '2026-12-22 00:00:00' "$app/state.txt"

# one LABEL ENVIRONMENT LANGUAGE_LINE WINDOW_DESCRIPTION_START FINISH_WORD MENU_ITEM...: a start
# of the gadget, read by the screen reader.
one() {
  local label=$1 environment=$2 line=$3 description=$4 finish=$5
  shift 5
  printf '[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\nPAUSEMIN=1\r\n%s' "$line" >"$app/Norvalume.ini"
  printf 'cpu=21947.25\r\nprog=0.631873\r\n' >"$app/state.txt"
  touch -d '2026-12-22 00:00:00' "$app/state.txt"
  # shellcheck disable=SC2086
  (cd / && exec env $environment "$app/norvalume") >>"$E2E_DIR/gadget.log" 2>&1 &
  pid=$!
  wait_for window_of norvalume 150
  check "$label: the window is named Norvalume, described with the finish line" \
    wait_for has "filler|Norvalume|$description$finish 2026/12/22 03:33|"
  check "$label: the label reads 63.187%" has "label|63.187%||"
  check "$label: the bar is a progress bar at 63.1873 of 0 to 100" has "progress bar|||63.1873 [0,100]"
  # A popup menu is no child of the program's tree: a screen reader follows the focus through it.
  /usr/bin/python3 "$E2E_HERE/atspi_tree.py" --focus Norvalume >"$E2E_DIR/focus" 2>>"$E2E_DIR/tree.err" &
  local listener=$!
  wait_for test -s "$E2E_DIR/focus"  # it listens
  read -r x y _ _ <<<"$(geometry_of "$(window_of norvalume 150)")"
  xdotool mousemove $((x + 80)) $((y + 20)) click 3
  wait_for menu_of norvalume
  # Through its items; round again (the menu wraps) where a press came before the menu took keys.
  seen_all() { for item in "$@"; do grep -qxF "menu item|$item" "$E2E_DIR/focus" || return 1; done; }
  for _ in $(seq 12); do
    xdotool key Down
    sleep 0.3
    seen_all "$@" && break
  done
  for item in "$@"; do check "$label: the menu reads $item" wait_for grep -qxF "menu item|$item" "$E2E_DIR/focus"; done
  kill "$listener"
  xdotool key Escape
  wait_for not menu_of norvalume
}

# The items read as they show: the access key in brackets where the caption has it so.
one "no language" "LANG=C.UTF-8" "" "作業の進み具合と終了予定。" "Fin:" "常に手前(T)" "最小化(N)" "ﾊﾞｰｼﾞｮﾝ情報'(A)" "終了(X)"
# The next refresh, a minute later: the bar's value and the description follow the file.
printf 'cpu=30000\r\nprog=0.75\r\n' >"$app/state.txt"
touch -d '2026-12-22 00:00:00' "$app/state.txt"
check "at the next refresh the bar reads 75" within 90 has "progress bar|||75 [0,100]"
check "and the description the new finish" has "filler|Norvalume|作業の進み具合と終了予定。Fin: 2026/12/22 02:46|"
kill "$pid"; wait_for not kill -0 "$pid"
one "Japanese desktop" "LANG=ja_JP.UTF-8" "" "作業の進み具合と終了予定。" "Fin:" "常に手前(T)" "終了(X)"
kill "$pid"; wait_for not kill -0 "$pid"
english="How far the work unit has got, and when it should finish. "
one "English desktop" "LANG=en_US.UTF-8" "" "$english" "ETA:" "Always on top" Minimise "About Norvalume" Exit
# The about box, chosen by its access key: every line of it reads.
read -r x y _ _ <<<"$(geometry_of "$(window_of norvalume 150)")"
xdotool mousemove $((x + 80)) $((y + 20)) click 3
wait_for menu_of norvalume
xdotool key b
for line in "Status display for SETI@home for DOS" Norvalume "Written by the Norvalume developers"; do
  check "the about box reads $line" wait_for has "label|$line||"
done
check "and the box itself, named and described" has "filler|Norvalume|Status display for SETI@home for DOS|"
check "and its version" bash -c "sed 's/^ *//' '$E2E_DIR/tree' | grep -qE '^label\|[0-9]+\.[0-9]+\|\|\$'"
xdotool key space
check "a key closes it" wait_for window_of norvalume 150
kill "$pid"; wait_for not kill -0 "$pid"
one "LANGUAGE=en on a Japanese desktop" "LANG=ja_JP.UTF-8" $'[DISPLAY]\r\nLANGUAGE=en\r\n' "$english" "ETA:" Exit
# The keyboard alone: with the window focused, Shift+F10 and the context-menu key open the menu,
# and an item's access key chooses it.
win=$(window_of norvalume 150)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
focused() { [ "$(xdotool getwindowfocus)" = "$win" ]; }
check "the window takes the focus" wait_for focused
xdotool key shift+F10
check "Shift+F10 opens the menu" wait_for menu_of norvalume
xdotool key Escape
wait_for not menu_of norvalume
wait_for focused
xdotool key Menu
check "the context-menu key opens it" wait_for menu_of norvalume
xdotool key x
check "and its access key x chooses Exit" wait_for not kill -0 "$pid"
echo "e2e linux accessibility: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
