# A throw-away desktop for end-to-end tests: Xvfb, openbox and an XEmbed tray (trayer), plus
# helpers to find windows and read pixels. Source it; call desktop_start, and desktop_stop at exit.
E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# A desktop that sets no language: the program's own texts (Wine takes it as US English).
unset LC_ALL LC_MESSAGES
export LANG=C.UTF-8

desktop_start() {
  Xvfb -displayfd 1 -screen 0 "${DESKTOP_SCREEN:-1024x768x24}" -nolisten tcp >"$E2E_DIR/display" 2>"$E2E_DIR/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$E2E_DIR/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -1 "$E2E_DIR/display")"
  wm_start
  tray_start
}

wm_start() {
  openbox >>"$E2E_DIR/openbox.log" 2>&1 &
  OPENBOX_PID=$!
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
}

# No window manager: windows stand where they ask to (the tray keeps the display alive).
wm_stop() {
  kill "$OPENBOX_PID" 2>/dev/null
  wait "$OPENBOX_PID" 2>/dev/null || true
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window || break; sleep 0.05; done
}

tray_start() {
  trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true \
    --transparent false --tint 0x202020 >"$E2E_DIR/trayer.log" 2>&1 &
  TRAYER_PID=$!
  for _ in $(seq 100); do xwininfo -root -tree 2>/dev/null | grep -q '"panel": ("panel" "trayer")' && break; sleep 0.05; done
}

# A killed process's status is no failure here (callers may run under set -e).
tray_stop() { kill "$TRAYER_PID" 2>/dev/null; wait "$TRAYER_PID" 2>/dev/null || true; }

desktop_stop() {
  tray_stop
  kill "$OPENBOX_PID" "$XVFB_PID" 2>/dev/null
  wait "$OPENBOX_PID" "$XVFB_PID" 2>/dev/null || true
}

# check DESCRIPTION COMMAND...: one checked behaviour, counted in $passed and $failed.
passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then
    passed=$((passed + 1))
    echo "ok   $what"
  else
    failed=$((failed + 1))
    echo "FAIL $what"
    return 1  # for a caller that says more about a failure
  fi
}

# not COMMAND...: succeeds when the command fails; unlike bash -c "! ...", it sees these helpers.
not() { ! "$@"; }

# wait_for CONDITION...: runs the command anew every 50 ms until it succeeds, for up to
# $E2E_WAIT seconds (20 by default: a loaded machine is slow, and a met condition returns at once).
# The condition must be a command, not a value: a "$(count)" among its arguments is taken once,
# before the wait, and compared ever after; write `wait_for above 1 count` instead.
wait_for() {
  local deadline=$((SECONDS + ${E2E_WAIT:-20}))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# within SECONDS CONDITION...: wait_for with a limit of its own.
within() {
  local E2E_WAIT=$1
  shift
  wait_for "$@"
}

# above N COMMAND...: the number the command prints, taken now, is greater than N.
above() {
  local n=$1 value
  shift
  value=$("$@") && [ "$value" -gt "$n" ]
}

# press_in_menu KEY SHOWN...: waits for a menu (SHOWN... succeeds while it is open), then presses
# KEY until the menu closes. On a loaded machine a menu can be mapped before it has taken the
# keyboard, and a key pressed then goes nowhere.
press_in_menu() {
  local key=$1
  shift
  wait_for "$@" || return 1
  for _ in 1 2 3 4 5; do
    xdotool key "$key"
    within 2 not "$@" && return 0
  done
  return 1
}

# accepts PORT: something on this machine accepts connections on PORT now.
accepts() { bash -c "exec 3<>/dev/tcp/127.0.0.1/$1" 2>/dev/null; }

# serve VAR SERVER ARGS...: starts one of the tests' servers (it listens on a port the system had
# free and prints it) in the background, and leaves that port in VAR and its pid in $served_pid.
# Ports of the tests' own choosing collided with other tests' and with outgoing connections.
serve() {
  local var=$1 out
  shift
  out=$(mktemp "$E2E_DIR/port.XXXXXX")
  "$@" >"$out" &
  served_pid=$!
  wait_for test -s "$out" || return 1
  printf -v "$var" '%s' "$(head -1 "$out")"
}

# free_ports N: N different ports nobody on this machine uses now, for clients that must be told
# their port (or for one where nobody listens). They are below the range the system hands out for
# outgoing connections, so only a test's own choice could take one meanwhile.
free_ports() {
  python3 -c '
import random, socket, sys
low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
held = []
while len(held) < int(sys.argv[1]):
    s = socket.socket()
    try:
        s.bind(("0.0.0.0", random.randrange(10000, low) if low > 12000 else 0))
    except OSError:
        continue
    held.append(s)
print(" ".join(str(s.getsockname()[1]) for s in held))' "$1"
}

# at WINDOW X Y: the window's upper-left corner is at X, Y now.
at() {
  local x y
  read -r x y _ <<<"$(geometry_of "$1")"
  [ "$x $y" = "$2 $3" ]
}

# The mapped top-level window of a program of that class and width, or nothing.
window_of() {  # class width
  local w
  for w in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q "Width: $2\$" && { echo "$w"; return 0; }
  done
  return 1
}

# A message box of the class's program: a dialog window, which the status window is not.
dialog_of() {  # class
  local w
  for w in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && { echo "$w"; return 0; }
  done
  return 1
}

geometry_of() {  # window -> "x y width height"; nothing for no window (xwininfo would wait for a click)
  [ -n "$1" ] || return 1
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# The docked icon: a window of the class inside trayer's panel, that is, in the panel's own
# subtree (deeper indented lines right after it); prints "x y" of its centre.
tray_icon_of() {  # class
  xwininfo -root -tree | awk -v cls="\"$1\"" '
    function depth(line) { match(line, /^ */); return RLENGTH }
    inpanel && depth($0) <= paneldepth { inpanel = 0 }
    /"panel": \("panel" "trayer"\)/ { inpanel = 1; paneldepth = depth($0); next }
    inpanel && index($0, cls) { n = split($0, f, " "); for (i = 1; i <= n; i++) if (f[i] ~ /^\+[0-9]+\+[0-9]+$/) pos = f[i];
                                for (i = 1; i <= n; i++) if (f[i] ~ /^[0-9]+x[0-9]+\+/) size = f[i] }
    END { if (pos == "") exit 1; split(pos, p, "+"); split(size, s, "[x+]"); print p[2] + int(s[1] / 2), p[3] + int(s[2] / 2) }'
}

# Debian's ImageMagick, by its own path: another convert may come first on PATH.
CONVERT=convert
[ -x /usr/bin/convert ] && CONVERT=/usr/bin/convert

screenshot() { import -window root "$1"; }

# Mean brightness 0 … 1 of a rectangle of a picture, and of its blue channel.
brightness() { "$CONVERT" "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:; }
blueness() { "$CONVERT" "$1" -crop "$2" +repage -format '%[fx:mean.b]' info:; }
redness() { "$CONVERT" "$1" -crop "$2" +repage -format '%[fx:mean.r]' info:; }
greenness() { "$CONVERT" "$1" -crop "$2" +repage -format '%[fx:mean.g]' info:; }

# coloured PICTURE RECT COLOUR: how many pixels of the rectangle are of COLOUR (an ImageMagick
# colour), within the fuzz that takes in the cores of antialiased letters.
coloured() {
  "$CONVERT" "$1" -crop "$2" +repage -fuzz 30% -fill black +opaque "$3" -fill white -opaque "$3" \
    -colorspace Gray -format '%[fx:round(mean * w * h)]' info:
}

# exceeds VALUE MIN: VALUE > MIN, as numbers with a fraction.
exceeds() { awk -v v="$1" -v m="$2" 'BEGIN { exit !(v > m) }'; }

# shot_shows PICTURE RECT MIN: takes a screenshot into PICTURE; the rectangle's blue is above MIN.
# Waited for, so that what is checked next is what was drawn, not what came first.
shot_shows() {
  screenshot "$1" && exceeds "$(blueness "$1" "$2")" "$3"
}

# dismiss WINDOW: presses Return in a message box until it goes (a key that comes before the box
# has the focus goes nowhere).
dismiss() {
  [ -n "$1" ] || return 1  # no window: xwininfo would wait for a click
  for _ in 1 2 3 4 5; do
    xdotool windowactivate --sync "$1" key Return 2>/dev/null || xdotool key Return
    within 2 not viewable "$1" && return 0
  done
  return 1
}
viewable() { [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# menu_of CLASS: a pop-up menu of the program is mapped: a viewable override-redirect window
# straight under the root (the docked icon sits inside the tray, not under the root).
menu_of() {
  local w
  for w in $(xwininfo -root -children | awk -v cls="\"$1\"" 'index($0, cls) { print $1 }'); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' &&
      xwininfo -id "$w" 2>/dev/null | grep -q IsViewable && return 0
  done
  return 1
}

# watcher_start: a session bus of the test's own with a StatusNotifierItem watcher on it
# (status_notifier.py, logging to $E2E_DIR/watcher.log); watcher_stop ends both.
sni() { /usr/bin/python3 "$E2E_HERE/status_notifier.py" "$@"; }
watcher_start() {
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$E2E_DIR/bus.address" 4>"$E2E_DIR/bus.pid"
  DBUS_SESSION_BUS_ADDRESS=$(cat "$E2E_DIR/bus.address")
  export DBUS_SESSION_BUS_ADDRESS
  sni watch "$E2E_DIR/watcher.log" 2>"$E2E_DIR/watcher.err" &
  WATCHER_PID=$!
  wait_for grep -q watching "$E2E_DIR/watcher.log"
}
# notify_server_start: a notification server that records each call to $E2E_DIR/notify.log
# (python3-dbusmock's notification_daemon), on the session bus watcher_start made.
notify_server_start() {
  /usr/bin/python3 -m dbusmock --template notification_daemon -l "$E2E_DIR/notify.log" \
    >"$E2E_DIR/notify.out" 2>&1 &
  NOTIFY_PID=$!
  wait_for bash -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications | grep -q "boolean true"'
}
notify_server_stop() {
  [ -n "${NOTIFY_PID:-}" ] && kill "$NOTIFY_PID" 2>/dev/null
  return 0
}
watcher_stop() {
  [ -n "${WATCHER_PID:-}" ] && kill "$WATCHER_PID" 2>/dev/null
  [ -s "$E2E_DIR/bus.pid" ] && kill "$(cat "$E2E_DIR/bus.pid")" 2>/dev/null
  return 0
}
