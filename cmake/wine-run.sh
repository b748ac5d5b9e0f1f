#!/bin/sh
# Runs a cross-built test program under Wine: wine-run.sh PREFIX PROGRAM [ARGS...]. The prefix is
# the build's own unless WINEPREFIX names one, so the user's ~/.wine is never made or changed.
# A fresh prefix would offer the Mono and Gecko installers and wait: none are wanted.
prefix=$1
shift
export WINEPREFIX="${WINEPREFIX:-$prefix}" WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
