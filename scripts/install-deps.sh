#!/usr/bin/env bash
# Installs the Debian packages a build needs, and only those that are missing.
# Usage: install-deps.sh [build] [gui] [test] [package] [windows] [fuzz] [bench]
set -euo pipefail
declare -A groups=(
  [build]="g++ cmake ninja-build pkg-config rapidjson-dev"
  [gui]="qt6-base-dev qt6-wayland libgl-dev libxcb1-dev fonts-noto-cjk fonts-urw-base35"
  [test]="libgtest-dev xvfb openbox trayer xdotool x11-utils x11-apps imagemagick weston dbus-daemon python3-dbus python3-gi python3-dbusmock boinc-client libboinc-app-dev locales at-spi2-core python3-pyatspi iproute2 util-linux"
  [package]="dpkg-dev file lintian desktop-file-utils appstream"
  [windows]="mingw-w64 wine wine64 unzip"
  [fuzz]="clang libclang-rt-14-dev"
  [bench]="libbenchmark-dev hyperfine time linux-perf libx11-dev"
)
wanted=()
for group in "${@:-build}"; do
  [ -n "${groups[$group]+x}" ] || { echo "install-deps: unknown group $group" >&2; exit 2; }
  for package in ${groups[$group]}; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || wanted+=("$package")
  done
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
# The tests run Wine as a Japanese and as an English user: it takes the language from the C
# library's locale, which must exist.
make_locales() {
  [[ " ${*:-build} " == *" test "* ]] || return 0
  for name in ja_JP en_US; do
    locale -a 2>/dev/null | grep -qix "$name.utf-\?8" ||
      $sudo localedef -i "$name" -c -f UTF-8 -A /usr/share/locale/locale.alias "$name.UTF-8"
  done
}
if [ ${#wanted[@]} -eq 0 ]; then
  make_locales "$@"
  exit 0
fi
echo "Installing: ${wanted[*]}"
$sudo apt-get update -q
# The tests start BOINC clients of their own: installing one must not start the system's (a
# policy that refuses every service start, for this install only, where none is set).
guard=""
if [[ " ${wanted[*]} " == *" boinc-client "* ]] && [ ! -e /usr/sbin/policy-rc.d ]; then
  guard=/usr/sbin/policy-rc.d
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "$guard" >/dev/null
  $sudo chmod +x "$guard"
fi
status=0
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${wanted[@]}" || status=$?
[ -n "$guard" ] && $sudo rm -f "$guard"
[ "$status" -eq 0 ] && make_locales "$@"
exit "$status"
