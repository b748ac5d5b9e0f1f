#!/usr/bin/env bash
# The README's Windows build as a user runs it: no build type given, in a fresh home folder, with
# and without Wine. Usage: windows_build_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
E2E_DIR=$(mktemp -d)
trap 'rm -rf "$E2E_DIR"' EXIT
# shellcheck source=desktop.sh
source "$(dirname "$0")/desktop.sh"  # for check; no desktop is started
export HOME=$E2E_DIR/home
mkdir -p "$HOME"
unset WINEPREFIX
cached() { grep -E "^$1:" "$2/CMakeCache.txt" | cut -d= -f2-; }

# Without Wine (a path that names none stands for it not being installed).
without=$E2E_DIR/without-wine
cmake -S "$source_dir" -B "$without" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
  -DNORVALUME_WINE="$E2E_DIR/no/wine" >"$E2E_DIR/without.log" 2>&1
check "a build without a type is a Release build" test "$(cached CMAKE_BUILD_TYPE "$without")" = Release
check "without Wine it builds no tests" test "$(cached NORVALUME_TESTS "$without")" = OFF
cmake --build "$without" >>"$E2E_DIR/without.log" 2>&1
check "and builds both programs" test -f "$without/app/norvalume.exe" -a -f "$without/app/norvalume-status.exe"
check "without a warning" not grep -q 'warning:' "$E2E_DIR/without.log"
grep -A3 'warning:' "$E2E_DIR/without.log" | head -20
grep -E 'error|FAILED' "$E2E_DIR/without.log" | head -5
check "stripped, as a Release build is" bash -c "! x86_64-w64-mingw32-objdump -h '$without/app/norvalume-status.exe' | grep -q debug_info"

# With Wine: the tests are built, but building them runs nothing under Wine.
with=$E2E_DIR/with-wine
cmake -S "$source_dir" -B "$with" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
  -DNORVALUME_GUI=OFF >"$E2E_DIR/with.log" 2>&1
check "with Wine the tests are built" test "$(cached NORVALUME_TESTS "$with")" = ON
cmake --build "$with" --target settings_test >>"$E2E_DIR/with.log" 2>&1
check "and building one runs nothing under Wine" test ! -e "$with/wineprefix"
check "the home folder gets no Wine prefix" test ! -e "$HOME/.wine"
check "the tests run under Wine in a prefix inside the build" \
  grep -qF "wine-run.sh;$with/wineprefix" "$with/tests/settings/settings_test[1]_include.cmake"

# The Linux edition: a build without a type is a Release build too.
native=$E2E_DIR/native
cmake -S "$source_dir" -B "$native" -G Ninja -DNORVALUME_GUI=OFF -DNORVALUME_TESTS=OFF >"$E2E_DIR/native.log" 2>&1
check "on Linux as well" test "$(cached CMAKE_BUILD_TYPE "$native")" = Release

echo "e2e windows build: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
