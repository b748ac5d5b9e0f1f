#!/usr/bin/env bash
# norvalume.exe under Wine on a desktop of its own: Xvfb, openbox and trayer, driven with xdotool.
# Usage: windows_gadget_test.sh path/to/norvalume.exe [SCREENSHOT.png [win32_window_test.exe
#        [read_aloud.exe menu_in_language.exe]]]
set -uo pipefail
exe=$1
keep_screenshot=${2:-}
window_test=${3:-}
read_aloud=${4:-}
menu_in_language=${5:-}
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$(dirname "$0")/desktop.sh"
# No Mono or Gecko installer: a fresh prefix would offer them and wait.
export WINEDEBUG=-all TZ=UTC WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$E2E_DIR/prefix}
cleanup() {
  bash "$(dirname "$0")/../boinc/boinc_host.sh" stop "$E2E_DIR/client" 2>/dev/null
  wineserver -k 2>/dev/null
  desktop_stop
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT
# A wineserver left from another display would take the program's windows and icon there.
wineserver -k 2>/dev/null
desktop_start

app=$E2E_DIR/app
mkdir -p "$app"
cp "$exe" "$app/norvalume.exe"
printf '; mine\r\n[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n' >"$app/Norvalume.ini"
printf 'cpu=21947.25\r\nprog=0.631873\r\n' >"$app/state.txt"
wine "$app/norvalume.exe" >"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
# Wine starts slowly the first time it makes its prefix.
for _ in $(seq 6); do window_of norvalume.exe 150 >/dev/null && break; wait_for window_of norvalume.exe 150; done
check "the status window appears" window_of norvalume.exe 150
win=$(window_of norvalume.exe 150)
read -r x y w h <<<"$(geometry_of "$win")"
check "it stands at 400, 200" test "$x $y" = "400 200"
check "it is about 150 × 47 pixels" test "$w $h" = "150 47"
state=$(xprop -id "$win" _NET_WM_STATE)
check "it has no taskbar entry" grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$state"
check "it is above other windows" grep -q _NET_WM_STATE_ABOVE <<<"$state"
check "its icon docks in the tray" wait_for tray_icon_of explorer.exe

shot=$E2E_DIR/shot.png
# Waited for until the skin and the percentage are both drawn: the label may come a moment later.
drawn() { shot_shows "$shot" 30x30+402+202 0.12 && [ "$(coloured "$shot" 40x16+505+216 white)" -ge 25 ]; }
wait_for drawn
[ -n "$keep_screenshot" ] && "$CONVERT" "$shot" -crop 190x80+380+180 +repage "$keep_screenshot"
check "the skin is drawn" awk -v b="$(blueness "$shot" 30x30+402+202)" 'BEGIN { exit !(b > 0.12) }'
# Counted in pixels of the text's colour: the skin has a star or two in these boxes, the texts
# many times more in any face.
check "the percentage label shows" test "$(coloured "$shot" 40x16+505+216 white)" -ge 25
check "the bar is filled to its value" awk -v lit="$(blueness "$shot" 50x6+444+235)" 'BEGIN { exit !(lit > 0.5) }'

# A left drag on the skin moves the window: the system's own move, as from a caption bar.
xdotool mousemove 410 230 sleep 0.2 mousedown 1 sleep 0.2 mousemove 430 240 sleep 0.1 mousemove 470 270 sleep 0.1 \
  mousemove 510 290 sleep 0.3 mouseup 1
check "a left drag moves it to 500, 260" wait_for at "$win" 500 260

popups() { xwininfo -root -children | grep -c 'norvalume.exe'; }
menu_shown() { above "$before" popups; }
before=$(popups)
xdotool mousemove 620 280 click 3
check "a right click on the window opens the menu" wait_for menu_shown
press_in_menu x menu_shown
check "exit ends the program" wait_for bash -c "! kill -0 $pid"
check "exit writes the settings file" grep -q "PAUSEMIN=10" "$app/Norvalume.ini"
check "with the place it was dragged to" grep -q "POSX=3900" "$app/Norvalume.ini"
check "keeping the user's own lines" grep -q "^; mine" "$app/Norvalume.ini"

bare=$E2E_DIR/bare
mkdir -p "$bare"
cp "$exe" "$bare/norvalume.exe"
wine "$bare/norvalume.exe" >"$E2E_DIR/bare.log" 2>&1 &
pid=$!
check "a missing settings file shows the message" wait_for window_of norvalume.exe '[0-9]*'
sleep 0.5
check "and no status window" test -z "$(window_of norvalume.exe 150)"
dismiss "$(window_of norvalume.exe '[0-9]*')"
check "after OK the program is gone" wait_for bash -c "! kill -0 $pid"
wait "$pid"
check "with status 1: it could not start" test $? -eq 1
check "and nothing was written" test "$(ls "$bare")" = "norvalume.exe"

# A GIF skin: drawn, with no message.
"$CONVERT" -size 122x35 xc:'#00c000' "$app/skin.gif"
printf '[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\nBGFILE=%s\r\n' "$(winepath -w "$app/skin.gif" 2>/dev/null)" >"$app/Norvalume.ini"
wine "$app/norvalume.exe" >>"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
check "with a GIF skin the window appears" wait_for window_of norvalume.exe 150
green_shot() { screenshot "$shot" && exceeds "$(greenness "$shot" 30x30+402+202)" 0.5; }
check "drawn with the GIF" wait_for green_shot
check "and no message" test "$(xdotool search --onlyvisible --class norvalume.exe | wc -l)" -eq 1
wineboot --end-session >/dev/null 2>&1
wait_for bash -c "! kill -0 $pid"
# A skin path with wildcards cannot be examined: the message, then the default skin.
printf '[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\nBGFILE=%s\r\n' "$(winepath -w "$app" 2>/dev/null)\\*.gif" >"$app/Norvalume.ini"
wine "$app/norvalume.exe" >>"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
check "a skin path with wildcards gives the message" wait_for window_of norvalume.exe '[0-9]*'
sleep 0.5
check "before the window appears" test -z "$(window_of norvalume.exe 150)"
dismiss "$(window_of norvalume.exe '[0-9]*')"
check "after OK the window appears" wait_for window_of norvalume.exe 150
wineboot --end-session >/dev/null 2>&1
wait_for bash -c "! kill -0 $pid"

# The session ends after a drag: the unload runs, as for the exit item.
printf '; mine\r\n[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n' >"$app/Norvalume.ini"
wine "$app/norvalume.exe" >>"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
wait_for window_of norvalume.exe 150
xdotool mousemove 410 230 sleep 0.2 mousedown 1 sleep 0.2 mousemove 430 240 sleep 0.1 mousemove 470 270 sleep 0.1 \
  mousemove 510 290 sleep 0.3 mouseup 1
dragged() { at "$(window_of norvalume.exe 150)" 500 260; }
wait_for dragged
wineboot --end-session >/dev/null 2>&1
check "the session ending ends the gadget" wait_for bash -c "! kill -0 $pid"
check "and saves where it was dragged to" grep -q "POSX=3900" "$app/Norvalume.ini"

# BOINC hosts, one of which accepts and never answers: the refresh waits for it off the window's
# thread, so the window shows, its menu opens and its exit saves at once.
serve hang_port python3 "$(dirname "$0")/hostile_host.py" 0 silent
hang_pid=$served_pid
printf '[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n[BOINC]\r\nHOSTS=127.0.0.1:%s\r\n' "$hang_port" >"$app/Norvalume.ini"
wine "$app/norvalume.exe" >>"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
check "with a host that never answers the window appears" wait_for window_of norvalume.exe 150
before=$(popups)
xdotool mousemove 420 220 click 3
check "its menu opens with a host that never answers" wait_for menu_shown
press_in_menu x menu_shown
check "and its exit ends it" within 10 bash -c "! kill -0 $pid"
check "having saved" grep -q "PAUSEMIN=10" "$app/Norvalume.ini"
kill "$hang_pid" 2>/dev/null

# A real BOINC client on this machine (Linux, over loopback), its task held at 50 %: the strip
# shows it, the bar lit to half its length.
boinc_host() { bash "$(dirname "$0")/../boinc/boinc_host.sh" "$@"; }
client_port=$(free_ports 1)
if boinc_host build "$E2E_DIR/science_app" 2>"$E2E_DIR/science.log" &&
  boinc_host start "$E2E_DIR/client" "$client_port" pw "$E2E_DIR/science_app" half:2:0.5 >"$E2E_DIR/client.log" 2>&1; then
  boinc_stop() { boinc_host stop "$E2E_DIR/client"; }
  printf 'pw\r\n' >"$app/pw.txt"
  printf '[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n[BOINC]\r\nHOSTS=127.0.0.1:%s\r\nPASSWORD_FILE=%s\r\n' \
    "$client_port" "$(winepath -w "$app/pw.txt" 2>/dev/null)" >"$app/Norvalume.ini"
  held() { boinccmd --host "localhost:$client_port" --passwd pw --get_tasks | grep -q 'fraction done: 0.500000'; }
  wait_for held
  wine "$app/norvalume.exe" >>"$E2E_DIR/gadget.log" 2>&1 &
  pid=$!
  wait_for window_of norvalume.exe 150
  # The common control's bar: lit blue, the rest white.
  half_lit() {
    screenshot "$shot" && exceeds "$(blueness "$shot" 40x6+444+235)" 0.5 &&
      ! exceeds "$(brightness "$shot" 40x6+444+235)" 0.8 && exceeds "$(brightness "$shot" 40x6+500+235)" 0.9
  }
  check "watching a real BOINC client, the bar is lit to its task's 50 %" wait_for half_lit
  # Snooze from the menu, then Resume: the client's computing mode follows.
  cpu_mode() { boinccmd --host "localhost:$client_port" --passwd pw --get_cc_status | awk '/current mode:/ { sub(/.*current mode: /, ""); print; exit }'; }
  mode_is() { [ "$(cpu_mode)" = "$1" ]; }
  before=$(popups)
  xdotool mousemove 420 220 click 3
  press_in_menu s menu_shown
  check "Snooze for 1 hour from the menu: the client computes never, for now" wait_for mode_is never
  sleep 2  # the refresh after the command, which offers Resume
  before=$(popups)
  xdotool mousemove 420 220 click 3
  press_in_menu r menu_shown
  check "Resume: the client's own mode again" wait_for mode_is "according to prefs"
  wineboot --end-session >/dev/null 2>&1
  wait_for bash -c "! kill -0 $pid"
  boinc_stop
else
  check "a BOINC client for the test starts" false
  cat "$E2E_DIR/science.log" "$E2E_DIR/client.log"
fi

# A place no screen shows comes back onto the screen; a second start shows the first one.
printf '[SYSTEM]\r\nPOSX=-9000\r\nPOSY=60000\r\n' >"$app/Norvalume.ini"
wine "$app/norvalume.exe" >>"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
wait_for window_of norvalume.exe 150
read -r x y w h <<<"$(geometry_of "$(window_of norvalume.exe 150)")"
check "a place off every screen comes back whole on the screen (at $x, $y)" \
  test "$x" -ge 0 -a "$y" -ge 0 -a $((x + w)) -le 1024 -a $((y + h)) -le 768
wine "$app/norvalume.exe" >>"$E2E_DIR/gadget.log" 2>&1 &
second=$!
check "a second start ends at once" wait_for bash -c "! kill -0 $second"
check "leaving the first running, with one status window" \
  bash -c "kill -0 $pid && test \$(xdotool search --onlyvisible --class norvalume.exe | while read -r w; do xwininfo -id \$w | grep -q 'Width: 150\$' && echo; done | wc -l) -eq 1"
wineboot --end-session >/dev/null 2>&1
wait_for bash -c "! kill -0 $pid"

# The keyboard alone: with the window focused, Shift+F10 and the context-menu key open the menu,
# and an item's access key chooses it.
printf '[SYSTEM]\r\nPOSX=3000\r\nPOSY=6000\r\n' >"$app/Norvalume.ini"
wine "$app/norvalume.exe" >>"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
wait_for window_of norvalume.exe 150
win=$(window_of norvalume.exe 150)
before=$(popups)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
focused() { [ "$(xdotool getwindowfocus)" = "$win" ]; }
check "the window takes the focus" wait_for focused
xdotool key shift+F10
check "Shift+F10 opens the menu" wait_for menu_shown
xdotool key Escape
wait_for not menu_shown
wait_for focused
xdotool key Menu
check "the context-menu key opens it" wait_for menu_shown
xdotool key x
check "and its access key x chooses Exit" wait_for bash -c "! kill -0 $pid"

# A screen reader in another process, through oleacc, in the language of Wine's locale: the
# window's name and description (the finish line), the bar's name (the percentage), role and value.
aloud=$E2E_DIR/aloud.txt
# read_aloud_until PATTERN: reads the gadget on show until a line of what is read matches PATTERN.
read_aloud_until() {
  local pattern=$1
  read_now() { wine "$read_aloud" >"$aloud" 2>>"$E2E_DIR/gadget.log" && grep -qE -- "$pattern" "$aloud"; }
  wait_for read_now
}
reads() {  # LABEL, then the lines expected of what was read (extended regular expressions)
  local label=$1 line
  shift
  for line in "$@"; do check "$label$line" grep -qxE -- "$line" "$aloud"; done
}
read_in() {  # LANG, then the lines expected
  local lang=$1
  shift
  env LANG="$lang" wine "$app/norvalume.exe" >>"$E2E_DIR/gadget.log" 2>&1 &
  pid=$!
  wait_for window_of norvalume.exe 150
  read_aloud_until '^bar name=63.187%'
  reads "read aloud in $lang: " "$@"
  wineboot --end-session >/dev/null 2>&1
  wait_for bash -c "! kill -0 $pid"
}
if [ -n "$read_aloud" ]; then
  finish='[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}'
  read_in en_US.UTF-8 'window name=Norvalume' \
    "window description=How far the work unit has got, and when it should finish. ETA: $finish" \
    'window part=41\|63.187%' 'bar name=63.187%' 'bar role=48' 'bar value=63%'
  read_in ja_JP.UTF-8 'window name=Norvalume' "window description=作業の進み具合と終了予定。Fin: $finish" \
    'window part=41\|63.187%' 'bar name=63.187%' 'bar role=48' 'bar value=63%'
  # The about box, its lines drawn: each reads as static text.
  env LANG=en_US.UTF-8 wine "$app/norvalume.exe" >>"$E2E_DIR/gadget.log" 2>&1 &
  pid=$!
  wait_for window_of norvalume.exe 150
  before=$(popups)
  xdotool mousemove 420 220 click 3
  wait_for menu_shown
  # Until the status window gives way to the box: a key more would reach the box and close it.
  press_in_menu b window_of norvalume.exe 150
  check "the about box reads" read_aloud_until '^window part=41\|Norvalume$'
  reads "the about box reads " 'window name=Norvalume' 'window description=Status display for SETI@home for DOS' \
    'window part=41\|Status display for SETI@home for DOS' 'window part=41\|[0-9]+\.[0-9]+' \
    'window part=41\|Written by the Norvalume developers'
  # It opens with the keyboard focus: a key closes it, with no click first.
  xdotool key space
  check "a key closes it" wait_for window_of norvalume.exe 150
  wineboot --end-session >/dev/null 2>&1
  wait_for bash -c "! kill -0 $pid"
fi

# The menu the gadget makes, as the system shows it, in the language of Wine's locale.
if [ -n "$menu_in_language" ]; then
  english=$'&Always on top [checked]\nMi&nimise [greyed]\n-\nA&bout Norvalume\n-\nE&xit'
  japanese=$'常に手前(&T) [checked]\n最小化(&N) [greyed]\n-\nﾊﾞｰｼﾞｮﾝ情報\'(&A)\n-\n終了(&X)'
  check "the menu in English with Wine's locale English" \
    test "$(LANG=en_US.UTF-8 wine "$menu_in_language" 2>>"$E2E_DIR/gadget.log")" = "$english"
  check "and in Japanese with it Japanese" \
    test "$(LANG=ja_JP.UTF-8 wine "$menu_in_language" 2>>"$E2E_DIR/gadget.log")" = "$japanese"
fi

if [ -n "$window_test" ]; then
  # Every test must have run and passed: a skip would exit 0 too.
  wine "$window_test" >"$E2E_DIR/window_test.log" 2>&1
  check "the window tests pass on this desktop (stacking, icon presses, blits, scaling, dpi, TaskbarCreated, screen readers)" \
    bash -c "grep -q '^\[  PASSED  \] 8 tests' '$E2E_DIR/window_test.log' && ! grep -q 'SKIPPED\|FAILED' '$E2E_DIR/window_test.log'"
  grep -q '^\[  PASSED  \]' "$E2E_DIR/window_test.log" || cat "$E2E_DIR/window_test.log"
fi

echo "e2e windows gadget: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
