#!/usr/bin/env bash
# norvalume-status as a real process, copied into folders of its own.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC
# No language set: the program's own texts.
unset LC_ALL LC_MESSAGES LANG
failures=0
check() {  # name, expected status, expected stdout, actual status, stdout file
  if [ "$2" != "$4" ] || ! cmp -s <(printf '%s' "$3") "$5"; then
    echo "FAIL $1: status $4 (expected $2), stdout:"; cat "$5"
    failures=$((failures + 1))
  fi
}
run() {  # dir args...: runs the copy in dir, leaves $status, $work/out and $work/err
  local dir=$1; shift
  set +e; "$dir/norvalume-status" "$@" >"$work/out" 2>"$work/err"; status=$?; set -e
}

mkdir -p "$work/a" "$work/b"
cp "$bin" "$work/a/norvalume-status"
cp "$bin" "$work/b/norvalume-status"
printf 'prog=0.25\r\ncpu=3600\r\n' >"$work/wu.txt"
touch -d '2000-01-01 00:00:00' "$work/wu.txt"
example=$'25.000%\n25\n[FinTime:2000/01/01 03:00][Now:25.%]\nFin: 2000/01/01 03:00\n'
nothing=$'0.000%\n0\n[FinTime:Can\'t calculation][Now:0.%]\nFin: Can\'t calculation\n'

run "$work/a" "$work/wu.txt";                     check explicit-file 0 "$example" $status "$work/out"
run "$work/a" -- "$work/wu.txt";                  check after-dashes 0 "$example" $status "$work/out"
# What the gadget would show, but a status and a reason that tell "no state file" from "0 % done".
run "$work/a" "$work/missing.txt";                check missing-state 1 "$nothing" $status "$work/out"
grep -qx "norvalume-status: cannot read the state file $work/missing.txt: there is no such file" "$work/err" ||
  { echo "FAIL missing-state reason: $(cat "$work/err")"; failures=$((failures + 1)); }
run "$work/a" "$work/a";                          check folder-as-state 1 "$nothing" $status "$work/out"
grep -q ": it is a folder$" "$work/err" || { echo "FAIL folder reason: $(cat "$work/err")"; failures=$((failures + 1)); }
if [ "$(id -u)" -ne 0 ]; then  # root may open any file
  cp "$work/wu.txt" "$work/locked.txt" && chmod 000 "$work/locked.txt"
  run "$work/a" "$work/locked.txt"
  [ $status -eq 1 ] && grep -q ': it cannot be opened$' "$work/err" || { echo "FAIL unreadable: $status"; failures=$((failures + 1)); }
fi
printf 'cpu=3600\n' >"$work/noprog.txt"
run "$work/a" "$work/noprog.txt";                 check empty-progress 0 "$nothing" $status "$work/out"
printf 'prog=0.123456\ncpu=1\n' >"$work/frac.txt"
run "$work/a" "$work/frac.txt"
[ "$(sed -n 2p "$work/out")" = 12.3456 ] || { echo "FAIL bar value: $(sed -n 2p "$work/out")"; failures=$((failures + 1)); }

# Without an argument: the settings file beside the program decides.
run "$work/a";                                    check no-ini 1 "" $status "$work/out"
grep -q '^うぐぅ…探してるのに iniファイルが見つからないの…$' "$work/err" && grep -q '^どこかに落ちてない？$' "$work/err" ||
  { echo "FAIL no-ini message: $(cat "$work/err")"; failures=$((failures + 1)); }
grep -qF "no settings file at $work/a/Norvalume.ini; give the state file as an argument" "$work/err" ||
  { echo "FAIL no-ini names the path and the way out: $(cat "$work/err")"; failures=$((failures + 1)); }
printf '[SYSTEM]\r\nFILE=%s\r\n' "$work/wu.txt" >"$work/a/Norvalume.ini"
run "$work/a";                                    check ini-file-key 0 "$example" $status "$work/out"
: >"$work/b/Norvalume.ini"
cp -p "$work/wu.txt" "$work/b/state.txt"
run "$work/b";                                    check default-state-beside-program 0 "$example" $status "$work/out"
[ "$(cat "$work/b/Norvalume.ini")" = "" ] || { echo "FAIL the settings file was written"; failures=$((failures + 1)); }

run "$work/a" --help
[ $status -eq 0 ] && grep -q '^Usage: norvalume-status' "$work/out" || { echo "FAIL --help"; failures=$((failures + 1)); }
for bad in "-x" "--verbose" "one two"; do
  # shellcheck disable=SC2086
  run "$work/a" $bad
  [ $status -eq 2 ] && [ ! -s "$work/out" ] && grep -q '^Usage:' "$work/err" ||
    { echo "FAIL usage error for '$bad': $status"; failures=$((failures + 1)); }
done

# The language: the desktop's, by LC_ALL, LC_MESSAGES and LANG in that order, unless the settings
# file's [DISPLAY] LANGUAGE names one.
english=$'25.000%\n25\n[ETA:2000/01/01 03:00][Now:25.%]\nETA: 2000/01/01 03:00\n'
in_language() {  # name, expected output, settings line or "", environment...
  local name=$1 expected=$2 line=$3
  shift 3
  printf '[SYSTEM]\r\nFILE=%s\r\n%s' "$work/wu.txt" "$line" >"$work/a/Norvalume.ini"
  set +e; env "$@" "$work/a/norvalume-status" >"$work/out" 2>"$work/err"; status=$?; set -e
  check "$name" 0 "$expected" $status "$work/out"
}
in_language english-desktop "$english" "" LANG=en_US.UTF-8
in_language japanese-desktop "$example" "" LANG=ja_JP.UTF-8
in_language c-desktop "$example" "" LANG=C
in_language other-language-is-english "$english" "" LANG=de_DE.UTF-8
in_language lc-all-first "$example" "" LC_ALL=ja_JP.UTF-8 LC_MESSAGES=en_US.UTF-8 LANG=en_US.UTF-8
in_language lc-messages-before-lang "$english" "" LC_MESSAGES=en_US.UTF-8 LANG=ja_JP.UTF-8
in_language setting-over-desktop "$english" $'[DISPLAY]\r\nLANGUAGE=en\r\n' LANG=ja_JP.UTF-8
in_language japanese-setting "$example" $'[DISPLAY]\r\nLANGUAGE=ja\r\n' LANG=en_US.UTF-8
in_language system-setting "$english" $'[DISPLAY]\r\nLANGUAGE=system\r\n' LANG=en_US.UTF-8
[ "$(grep -c LANGUAGE "$work/a/Norvalume.ini")" = 1 ] || { echo "FAIL LANGUAGE was written"; failures=$((failures + 1)); }
# Messages and help too; a state file given by name still takes the language from the settings.
printf '[DISPLAY]\r\nLANGUAGE=en\r\n' >"$work/a/Norvalume.ini"
run "$work/a" "$work/frac.txt" --verbose
grep -q '^norvalume-status: unknown option --verbose$' "$work/err" || { echo "FAIL english usage error"; failures=$((failures + 1)); }
run "$work/a" "$work/missing.txt"
grep -q '^ETA: unknown$' "$work/out" || { echo "FAIL english finish line: $(cat "$work/out")"; failures=$((failures + 1)); }
rm "$work/a/Norvalume.ini"
set +e; LANG=en_US.UTF-8 "$work/a/norvalume-status" >"$work/out" 2>"$work/err"; set -e
grep -q "^I've looked everywhere, but I can't find the ini file...$" "$work/err" ||
  { echo "FAIL english missing settings message: $(cat "$work/err")"; failures=$((failures + 1)); }

# Output that cannot be written is a failure, not a success.
set +e; "$work/a/norvalume-status" "$work/wu.txt" >/dev/full 2>"$work/err"; status=$?; set -e
[ $status -eq 1 ] || { echo "FAIL full disk: status $status"; failures=$((failures + 1)); }
grep -qx 'norvalume-status: cannot write the output: No space left on device' "$work/err" ||
  { echo "FAIL full disk message: $(cat "$work/err")"; failures=$((failures + 1)); }

checks=33
[ "$(id -u)" -ne 0 ] && checks=34
echo "status command: $((checks - failures)) passed, $failures failed"
[ $failures -eq 0 ]
