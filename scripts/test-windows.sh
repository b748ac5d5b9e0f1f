#!/usr/bin/env bash
# The Windows edition: cross-built with mingw-w64, its tests run under Wine through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build gui windows test
# No Mono or Gecko installer: a fresh prefix would offer them and wait.
export WINEPREFIX=$PWD/build/wineprefix WINEDEBUG=-all TZ=UTC WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
  # Windows links its UI fonts to a Japanese one; a fresh Wine prefix does not.
  for face in Tahoma "Segoe UI" "MS Shell Dlg" "MS Shell Dlg 2"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
      /t REG_MULTI_SZ /d 'NotoSansCJK-Regular.ttc,Noto Sans CJK JP' /f >/dev/null 2>&1 || true
  done
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /d 'Noto Sans CJK JP' /f >/dev/null 2>&1 || true
  wineserver -w
fi
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVALUME_GUI=${NORVALUME_WINDOWS_GUI:-ON} -DNORVALUME_WERROR=ON
cmake --build build/windows
ctest --test-dir build/windows --output-on-failure -j "$(nproc)"
