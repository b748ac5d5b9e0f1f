#!/usr/bin/env bash
# norvalume --help and --version answer on standard output and exit 0, with no display at all.
# Usage: gadget_options_test.sh path/to/norvalume
set -uo pipefail
gadget=$1
failures=0
unset LC_ALL LC_MESSAGES LANG  # no language set: the program's own texts
expect() {  # name, command...
  local name=$1
  shift
  "$@" || { echo "FAIL $name"; failures=$((failures + 1)); }
}
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$gadget" --version 2>&1)
status=$?
expect "--version exits 0 (status $status)" test "$status" -eq 0
expect "--version names the program and its version ($out)" grep -Eqx 'norvalume [0-9]+\.[0-9]+\.[0-9]+' <<<"$out"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$gadget" --help 2>&1)
status=$?
expect "--help exits 0 (status $status)" test "$status" -eq 0
expect "--help gives the usage" grep -qF "Usage: norvalume [--settings PATH] | --help | --version" <<<"$out"
expect "and names the exit item" grep -q '終了 (exit)' <<<"$out"
expect "and the settings file" grep -q "^Settings file: $(dirname "$gadget")/Norvalume.ini\$" <<<"$out"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$gadget" --settings /srv/elsewhere/Other.ini --help 2>&1)
expect "--settings names the settings file used" grep -q '^Settings file: /srv/elsewhere/Other.ini$' <<<"$out"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY LANG=en_US.UTF-8 "$gadget" --help 2>&1)
expect "in English on an English desktop" grep -qF "opens its menu: Always on top, Minimise, About Norvalume and Exit" <<<"$out"
env -u DISPLAY -u WAYLAND_DISPLAY "$gadget" --version >/dev/full 2>/dev/null
expect "an answer that cannot be written exits 1" test $? -eq 1
echo "gadget options: $((9 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
