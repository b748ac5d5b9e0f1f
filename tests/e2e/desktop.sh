# A throw-away desktop for end-to-end tests: Xvfb, openbox and an XEmbed tray (trayer), plus
# helpers to find windows and read pixels. Source it; call desktop_start, and desktop_stop at exit.

desktop_start() {
  Xvfb -displayfd 1 -screen 0 "${DESKTOP_SCREEN:-1024x768x24}" -nolisten tcp >"$E2E_DIR/display" 2>"$E2E_DIR/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$E2E_DIR/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -1 "$E2E_DIR/display")"
  openbox >"$E2E_DIR/openbox.log" 2>&1 &
  OPENBOX_PID=$!
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
  tray_start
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
  fi
}

# not COMMAND...: succeeds when the command fails; unlike bash -c "! ...", it sees these helpers.
not() { ! "$@"; }

# wait_for CONDITION...: polls a command for up to five seconds.
wait_for() {
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
  return 1
}

# The mapped top-level window of a program of that class and width, or nothing.
window_of() {  # class width
  local w
  for w in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q "Width: $2\$" && { echo "$w"; return 0; }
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
greenness() { "$CONVERT" "$1" -crop "$2" +repage -format '%[fx:mean.g]' info:; }
