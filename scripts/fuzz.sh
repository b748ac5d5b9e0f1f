#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UBSan, and runs each for a bounded time
# from its committed seeds. Fails on any crash, leak or sanitizer report. FUZZ_SECONDS per target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build gui fuzz
seconds=${FUZZ_SECONDS:-15}
cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNORVALUME_FUZZ=ON -DNORVALUME_TESTS=OFF -DNORVALUME_GUI=ON >/dev/null
cmake --build build/fuzz --target fuzz_state_file fuzz_long_line fuzz_profile_text fuzz_settings fuzz_skin fuzz_boinc_reply fuzz_clean_text fuzz_fah
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
failed=0
passed=0
for target in state_file long_line profile_text settings skin boinc_reply clean_text fah; do
  mkdir -p "$work/$target"
  cp tests/fuzz/corpus/$target/* "$work/$target/"
  leaks=1
  [ "$target" = skin ] && leaks=0  # Qt keeps its plugin and font caches until exit
  if build/fuzz/tests/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -detect_leaks=$leaks -print_final_stats=1 "$work/$target" >"$work/$target.log" 2>&1; then
    passed=$((passed + 1))
    echo "fuzz_$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/$target.log")," \
         "$(grep -c . <(ls "$work/$target")) inputs in the corpus"
  else
    failed=$((failed + 1))
    echo "fuzz_$target: FAILED"
    tail -40 "$work/$target.log"
  fi
done
echo "fuzzing: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
