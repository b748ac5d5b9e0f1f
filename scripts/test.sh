#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Linux build's tests, the Windows
# edition's under Wine, and the fuzz targets. Every stage runs even when one before it failed;
# the last line sums up what passed and failed where.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build gui test package || { echo "test: the packages could not be installed" >&2; exit 1; }
logs=build/test-logs
mkdir -p "$logs"

linux() {
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVALUME_GUI=ON -DNORVALUME_WERROR=ON &&
    cmake --build build/test &&
    ctest --test-dir build/test --output-on-failure -j "$(nproc)"
}
windows() { bash scripts/test-windows.sh; }
fuzzing() { bash scripts/fuzz.sh; }

# counts LOG: "passed failed" from a stage's log; a stage that ended before its tests counts one failure.
counts() {
  local line
  if line=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$1" | tail -1) && [ -n "$line" ]; then
    awk '{ print $6 - $1, $1 }' <<<"$line"
  elif line=$(grep -Eo '^fuzzing: [0-9]+ passed, [0-9]+ failed' "$1" | tail -1) && [ -n "$line" ]; then
    awk '{ print $2, $4 }' <<<"$line"
  else
    echo "0 0"
  fi
}

summary=()
all_passed=0
all_failed=0
status=0
for stage in linux windows fuzzing; do
  echo "== $stage"
  "$stage" 2>&1 | tee "$logs/$stage.log"
  result=${PIPESTATUS[0]}
  read -r p f <<<"$(counts "$logs/$stage.log")"
  if [ "$result" -ne 0 ]; then
    status=1
    [ "$f" -eq 0 ] && f=1  # it stopped before or after its tests: a build, a set-up or a runner failure
  fi
  all_passed=$((all_passed + p))
  all_failed=$((all_failed + f))
  summary+=("$stage $p passed, $f failed")
done
echo
echo "test stages: $(IFS=';'; echo "${summary[*]}" | sed 's/;/; /g') (logs in $logs)"
echo "test: $all_passed passed, $all_failed failed"
exit "$status"
