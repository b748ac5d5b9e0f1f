#!/usr/bin/env bash
# The portable Windows download: the ZIP CPack makes, unpacked into a scratch folder and run from
# there under Wine, then the full Windows end-to-end test on its norvalume.exe.
# Usage: windows_zip_test.sh BUILD_DIR [win32_window_test.exe]
set -uo pipefail
build=$1
window_test=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=desktop.sh
source "$here/desktop.sh"  # for check; this script starts no desktop of its own

cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work/out" >"$work/cpack.log" 2>&1
zip=$(ls "$work"/out/*.zip 2>/dev/null | head -1)
check "the ZIP is built" test -f "$zip"
unzip -q "$zip" -d "$work/unpacked"
folder=$(ls -d "$work"/unpacked/*/ | head -1)
check "it holds the two programs, a settings file, the licence and a readme" \
  test "$(cd "$folder" && ls | LC_ALL=C sort | paste -sd' ')" = "LICENSE.txt Norvalume.ini norvalume-status.exe norvalume.exe readme.txt"
check "the settings file is an empty [SYSTEM] section with CR LF" test "$(od -An -c "$folder/Norvalume.ini" | tr -s ' ')" = " [ S Y S T E M ] \r \n"
check "the readme's lines end in CR LF" bash -c "! grep -qv $'\r$' '$folder/readme.txt'"
check "the licence is MIT, with CR LF" bash -c "grep -q '^MIT License' '$folder/LICENSE.txt' && ! grep -qv $'\r$' '$folder/LICENSE.txt'"
check "the readme names the licence" grep -q '^Licence: MIT' "$folder/readme.txt"
check "and says which item exits and how a hidden window comes back" \
  bash -c "grep -q '終了 .*exit' '$folder/readme.txt' && grep -q 'hidden window comes back' '$folder/readme.txt'"
check "and how to make the Japanese texts readable under Wine" grep -q 'FontLink' "$folder/readme.txt"
for exe in norvalume.exe norvalume-status.exe; do
  # A top-level resource entry of type 24 (RT_MANIFEST), and under it the program's id 1.
  check "$exe carries an application manifest" bash -c \
    "x86_64-w64-mingw32-objdump -p '$folder/$exe' | grep -E -A2 '^[0-9a-f]+   Entry: ID: 0x000018' | grep -q 'Entry: ID: 0x000001'"
done
check "the manifest asks for no elevation and common controls 6" \
  bash -c "strings '$folder/norvalume.exe' | grep -q 'asInvoker' && strings '$folder/norvalume.exe' | grep -q 'Microsoft.Windows.Common-Controls'"

# Unpacked, it runs as it is: the status command on a sample beside it, from its own settings file.
cp "$here/../../resources/sample-state.txt" "$folder/state.txt"
check "norvalume-status runs from the unpacked folder" \
  bash -c "WINEDEBUG=-all wine '$folder/norvalume-status.exe' | head -1 | grep -qx '63.187%'"

bash "$here/windows_gadget_test.sh" "$folder/norvalume.exe" "" $window_test
e2e=$?
check "the Windows end-to-end test passes on the unpacked norvalume.exe" test "$e2e" -eq 0

echo "e2e windows zip: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
