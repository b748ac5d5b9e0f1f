#!/usr/bin/env bash
# norvalume-status.exe under Wine against the same real BOINC clients (on Linux, over loopback)
# as the Linux edition: the same checks, through a wrapper that runs it under Wine.
# Usage: windows_boinc_status_test.sh norvalume-status.exe
set -uo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The science application is a Linux program, built here with the host's compiler.
bash "$here/../boinc/boinc_host.sh" build "$work/science_app" || exit 1
# A Japanese user's Windows, whose texts are the Linux edition's with no language set.
cat >"$work/norvalume-status" <<WRAP
#!/bin/sh
exec env -u LC_ALL -u LC_MESSAGES LANG=ja_JP.UTF-8 wine "$exe" "\$@"
WRAP
chmod +x "$work/norvalume-status"
bash "$here/boinc_status_test.sh" "$work/norvalume-status" "$work/science_app"
