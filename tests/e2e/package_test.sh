#!/usr/bin/env bash
# The Debian package as a user gets it: built by the README's script (optimised, hardened, and
# here with warnings as errors), its contents and metadata checked (lintian, desktop-file-validate,
# appstreamcli), unpacked into a scratch root and run from there in installed use on a desktop of
# its own. Usage: package_test.sh BUILD_DIR (where the package is built)
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
E2E_DIR=$(mktemp -d)
# shellcheck source=desktop.sh
source "$here/desktop.sh"
cleanup() {
  pkill -f "$E2E_DIR/root/usr/bin/norvalume" 2>/dev/null
  desktop_stop
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT

NORVALUME_CMAKE_OPTIONS=-DNORVALUME_WERROR=ON bash "$here/../../scripts/package.sh" "$build" >"$E2E_DIR/package.log" 2>&1
check "the package script builds it: a release build without a warning" grep -q '^Built ' "$E2E_DIR/package.log"
grep -q '^Built ' "$E2E_DIR/package.log" || tail -40 "$E2E_DIR/package.log"
deb=$(ls "$build"/norvalume_*.deb 2>/dev/null | head -1)
check "the package is built" test -f "$deb"
id=org.norvalume.Norvalume
expected="usr/bin/norvalume
usr/bin/norvalume-status
usr/share/applications/$id.desktop
usr/share/doc/norvalume/Norvalume.ini.sample
usr/share/doc/norvalume/changelog.Debian.gz
usr/share/doc/norvalume/copyright
$(for s in 16 22 24 32 48 64 128 256; do echo "usr/share/icons/hicolor/${s}x$s/apps/norvalume.png"; done)
usr/share/man/man1/norvalume-status.1.gz
usr/share/man/man1/norvalume.1.gz
usr/share/metainfo/$id.metainfo.xml
usr/share/norvalume/Norvalume.ini"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort)
check "it holds the programs, entry, icons, metadata, manual pages and docs, and nothing else" \
  test "$contents" = "$(LC_ALL=C sort <<<"$expected")"
check "lintian reports no error" bash -c "lintian -I '$deb' >'$E2E_DIR/lintian.log' 2>&1; ! grep -q '^E:' '$E2E_DIR/lintian.log'"
grep '^[EWI]:' "$E2E_DIR/lintian.log"
check "nor a missing hardening feature" not grep -q 'hardening-no-' "$E2E_DIR/lintian.log"
check "nor a section the programs need not carry" not grep -q 'binary-has-unneeded-section' "$E2E_DIR/lintian.log"
check "it depends on Qt's libraries and platform plugins" \
  bash -c "dpkg-deb -f '$deb' Depends | grep -q libqt6widgets6 && dpkg-deb -f '$deb' Depends | grep -q qt6-qpa-plugins"
check "and on a Japanese font, the menu's (any of several)" \
  bash -c "dpkg-deb -f '$deb' Depends | grep -q 'fonts-noto-cjk | fonts-ipafont-gothic'"

root=$E2E_DIR/root
dpkg-deb -x "$deb" "$root"
check "the desktop entry validates" desktop-file-validate "$root/usr/share/applications/$id.desktop"
check "and is skipped once the program is gone (an autostart copy outlives the package)" \
  grep -qx 'TryExec=norvalume' "$root/usr/share/applications/$id.desktop"
check "the copyright file gives the MIT (Expat) licence" \
  bash -c "grep -qx 'License: Expat' '$root/usr/share/doc/norvalume/copyright' && ! grep -q proprietary '$root/usr/share/doc/norvalume/copyright'"
check "and so does the metainfo" grep -q '<project_license>MIT</project_license>' "$root/usr/share/metainfo/$id.metainfo.xml"
icons=$(du -cb "$root"/usr/share/icons/hicolor/*/apps/norvalume.png | tail -1 | cut -f1)
check "the theme icons are compressed ($icons bytes)" test "$icons" -lt 65536
check "the metainfo validates" appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
check "the gadget's manual page names the menu's Japanese captions and its options" \
  bash -c "zcat '$root/usr/share/man/man1/norvalume.1.gz' | grep -q '終了' && zcat '$root/usr/share/man/man1/norvalume.1.gz' | grep -q 'version'"
check "the sample settings say what FILE must name" \
  grep -q "Until this names it" "$root/usr/share/doc/norvalume/Norvalume.ini.sample"
check "the manual pages are troff with a NAME section" \
  bash -c "zcat '$root/usr/share/man/man1/norvalume.1.gz' | grep -q '^\.SH NAME' && zcat '$root/usr/share/man/man1/norvalume-status.1.gz' | grep -q '^\.SH EXIT STATUS'"

# Installed use: the settings live in the user's config folder, made on the first start.
export XDG_CONFIG_HOME=$E2E_DIR/config HOME=$E2E_DIR/home
mkdir -p "$HOME"
config=$XDG_CONFIG_HOME/norvalume/Norvalume.ini
bin_before=$(ls -A "$root/usr/bin")
desktop_start
"$root/usr/bin/norvalume" >"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
check "the installed gadget shows its window" wait_for window_of norvalume 150
check "its first start makes the settings file in the config folder" test -f "$config"
check "from the package's default" cmp "$config" "$root/usr/share/norvalume/Norvalume.ini"
kill -TERM "$pid"
check "it ends on SIGTERM" wait_for bash -c "! kill -0 $pid"
check "and saves its settings there" grep -q "^PAUSEMIN=10" "$config"
check "with state.txt beside that file as the state file" grep -q "^FILE=$XDG_CONFIG_HOME/norvalume/state.txt" "$config"

# The sample work unit, named in that file.
cp "$here/../../resources/sample-state.txt" "$E2E_DIR/sample.txt"
sed -i "s|^FILE=.*|FILE=$E2E_DIR/sample.txt\r|" "$config"
check "norvalume-status reads the same settings file" \
  bash -c "'$root/usr/bin/norvalume-status' | head -1 | grep -qx '63.187%'"
check "and names it in --help" bash -c "'$root/usr/bin/norvalume-status' --help | grep -qF 'Settings file: $config'"
"$root/usr/bin/norvalume" >>"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
wait_for window_of norvalume 150
win=$(window_of norvalume 150)
read -r x y _ <<<"$(geometry_of "$win")"
shot=$E2E_DIR/shot.png
wait_for shot_shows "$shot" "50x6+$((x + 44))+$((y + 35))" 0.5
check "the gadget shows the sample's progress (the bar lit to 63 %)" \
  awk -v lit="$(blueness "$shot" "50x6+$((x + 44))+$((y + 35))")" -v dark="$(blueness "$shot" "30x6+$((x + 112))+$((y + 35))")" \
  'BEGIN { exit !(lit > 0.5 && dark < 0.25) }'
kill -TERM "$pid"
wait_for bash -c "! kill -0 $pid"
check "it saves its place there" grep -q "^POSX=$((y * 15))" "$config"
check "and never writes beside the program" test "$(ls -A "$root/usr/bin")" = "$bin_before"
check "nor into the package's data" cmp "$root/usr/share/norvalume/Norvalume.ini" "$here/../../packaging/Norvalume.ini"

# A settings folder that cannot be made: said once, and the gadget still runs on its defaults.
touch "$E2E_DIR/not-a-folder"
XDG_CONFIG_HOME=$E2E_DIR/not-a-folder "$root/usr/bin/norvalume" >>"$E2E_DIR/gadget.log" 2>&1 &
pid=$!
check "a settings folder that cannot be made gives a message" wait_for window_of norvalume '[0-9]*'
message=$(window_of norvalume '[0-9]*')
check "titled Norvalume" bash -c "xprop -id $message WM_NAME | grep -q '\"Norvalume\"'"
dismiss "$message"
check "after OK the gadget runs" wait_for window_of norvalume 150
kill -TERM "$pid"
ended() { ! kill -0 "$pid" 2>/dev/null; }
check "and ends cleanly" wait_for ended
check "writing nothing" test ! -s "$E2E_DIR/not-a-folder"

echo "e2e package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
