#!/usr/bin/env bash
# The Linux gadget's icon as a StatusNotifierItem: a session bus and a watcher of the test's own
# (status_notifier.py), beside an XEmbed tray that Qt must then pass over.
# Usage: linux_dbus_tray_test.sh path/to/norvalume path/to/norvalume-status
set -uo pipefail
gadget=$1
status=$2
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$(dirname "$0")/desktop.sh"
cleanup() {
  pkill -P $$ -x norvalume 2>/dev/null
  watcher_stop
  desktop_stop
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT
desktop_start

check "the watcher serves the bus" watcher_start

app=$E2E_DIR/app
mkdir -p "$app"
cp "$gadget" "$app/norvalume"
printf '[SYSTEM]\r\nPOSX=3900\r\nPOSY=7500\r\nPAUSEMIN=1\r\n[NOTIFY]\r\nEVENTS=stalled\r\nSTALL_MINUTES=1\r\n' \
  >"$app/Norvalume.ini"
printf 'ncfft=458752\r\ncpu=21947.25\r\nprog=0.631873\r\n' >"$app/state.txt"
touch -d '2026-12-22 00:00:00' "$app/state.txt"
# The tip a refresh of the state file as it is gives: the program's name and the status text,
# cut to 63 characters.
expected_tip() { local tip; tip="Norvalume$("$status" "$app/state.txt" | sed -n 3p)"; echo "${tip:0:63}"; }
# The same in English: the command in that language says what the gadget's tip must.
english_tip() { local tip; tip="Norvalume$(LANG=en_US.UTF-8 "$status" "$app/state.txt" | sed -n 3p)"; echo "${tip:0:63}"; }
tip_of() { sni tooltip "$1" | head -1; }
# A visible window of the gadget besides the status window: its menu.
menu_shown() { menu_of norvalume; }

(cd / && exec "$app/norvalume") >"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
check "the status window appears" wait_for window_of norvalume 150
check "the icon registers with the watcher" wait_for grep -q '^registered' "$E2E_DIR/watcher.log"
item=$(sni items | head -1)
check "as an item the watcher lists ($item)" test -n "$item"
first=$(expected_tip)
tip_is() { [ "$(tip_of "$item")" = "$1" ]; }
check "its tool tip is the refresh's tip text: $first" wait_for tip_is "$first"
check "and no icon docks in the XEmbed tray" not tray_icon_of norvalume

sni call "$item" Activate
sleep 1
check "activating the item opens no menu (a left press)" not menu_shown
check "and the window is still shown" window_of norvalume 150
sni call "$item" ContextMenu
check "asking for its context menu opens the menu (a right press)" wait_for menu_shown
xdotool key Escape
check "which Escape closes" wait_for not menu_shown

# The next refresh (a minute after the start) takes the state file's new lines into the tip.
printf 'ncfft=458752\r\ncpu=23100\r\nprog=0.702\r\n' >"$app/state.txt"
touch -d '2026-12-22 01:00:00' "$app/state.txt"
second=$(expected_tip)
check "at the next refresh the tip follows the state file: $second" within 90 tip_is "$second"

status_is() { [ "$(sni status "$item")" = "$1" ]; }
check "nothing is wrong: its Status is Active" status_is Active
# A refresh later the unit has not moved for the minute the settings allow: a stall, which the
# item shows until the unit moves again.
check "a stalled unit makes it NeedsAttention" within 90 status_is NeedsAttention
check "announced with NewStatus" grep -q '^status NeedsAttention' "$E2E_DIR/watcher.log"
latest() { [ "$(sni tooltip "$item" | sed -n 2p)" = "$1" ]; }
check "the tip's text tells the stall" latest "Stalled: $app/state.txt"
check "under the same title" tip_is "$second"
printf 'ncfft=458752\r\ncpu=24000\r\nprog=0.75\r\n' >"$app/state.txt"
check "moving again, it is Active again" within 90 status_is Active
check "and the tip says so" latest "Moving again: $app/state.txt"

sni call "$item" ContextMenu
check "the menu opens again" wait_for menu_shown
press_in_menu x menu_shown
check "its exit item ends the program" wait_for bash -c "! kill -0 $pid"
check "and the item goes away" wait_for grep -q "^unregistered $item" "$E2E_DIR/watcher.log"
check "the watcher lists no item" test -z "$(sni items)"

# An English desktop, and one whose settings ask for English: the tip is in English.
for way in "LANG=en_US.UTF-8" "LANG=ja_JP.UTF-8 with LANGUAGE=en"; do
  if [ "$way" = "LANG=en_US.UTF-8" ]; then lang=en_US.UTF-8; else lang=ja_JP.UTF-8; fi
  [ "$lang" = ja_JP.UTF-8 ] && printf '[DISPLAY]\r\nLANGUAGE=en\r\n' >>"$app/Norvalume.ini"
  (cd / && LANG=$lang exec "$app/norvalume") >>"$E2E_DIR/gadget.log" 2>&1 &
  pid=$!
  wait_for window_of norvalume 150
  wait_for bash -c "[ -n \"\$(sni items)\" ]"
  item=$(sni items | head -1)
  english=$(english_tip)
  check "$way: the tip is English: $english" wait_for tip_is "$english"
  kill "$pid"
  wait_for bash -c "! kill -0 $pid"
done

echo "e2e linux D-Bus tray: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
