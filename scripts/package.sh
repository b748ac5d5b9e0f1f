#!/usr/bin/env bash
# Installs what is missing and builds the Debian package of the Linux edition, optimised and with
# Debian's hardening flags, as a distribution would. Usage: package.sh [BUILD_DIR]
# (default build/package); extra CMake options may come in NORVALUME_CMAKE_OPTIONS.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
bash scripts/install-deps.sh build gui package
# Every hardening feature: fortified functions, stack protector, PIE, read-only relocations bound
# at start (bindnow). CMake reads no CPPFLAGS, so they go with the compiler's flags.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNORVALUME_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" ${NORVALUME_CMAKE_OPTIONS:-}
cmake --build "$build"
(cd "$build" && cpack -G DEB >cpack.log) || { cat "$build/cpack.log" >&2; exit 1; }
deb=$(ls "$build"/norvalume_*.deb)
case $deb in /*) ;; *) deb=./$deb ;; esac
echo "Built $deb; install it with: sudo apt install $deb"
