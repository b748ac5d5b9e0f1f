#!/usr/bin/env bash
# The Windows edition: cross-built with mingw-w64, its tests run under Wine through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build windows test
export WINEPREFIX=$PWD/build/wineprefix WINEDEBUG=-all TZ=UTC
mkdir -p "$WINEPREFIX"
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 || true
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVALUME_GUI=${NORVALUME_WINDOWS_GUI:-ON} -DNORVALUME_WERROR=ON
cmake --build build/windows
ctest --test-dir build/windows --output-on-failure -j "$(nproc)"
