#!/bin/sh
# Runs a cross-built test program under Wine: wine-run.sh PREFIX PROGRAM [ARGS...]. The prefix is
# the build's own unless WINEPREFIX names one, so the user's ~/.wine is never made or changed.
# A fresh prefix would offer the Mono and Gecko installers and wait: none are wanted.
prefix=$1
shift
export WINEPREFIX="${WINEPREFIX:-$prefix}" WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# On a loaded machine Wine was seen to fail to start a program at all: no output, not a line of
# the program's, and a failure status. Such a start is made once more; a program that ran and
# failed is never run again.
out=$(mktemp)
err=$(mktemp)
wine "$@" >"$out" 2>"$err"
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
  sleep 1
  wine "$@" >"$out" 2>"$err"
  status=$?
fi
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$status"
