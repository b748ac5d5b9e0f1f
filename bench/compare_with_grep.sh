#!/usr/bin/env bash
# Whole-process comparison: norvalume-status against GNU grep on generated state files, with the
# peak resident memory of each. Usage: compare_with_grep.sh path/to/norvalume-status
set -euo pipefail
status=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for size in 1024 1048576 104857600; do
  bash "$(dirname "$0")/make_state_file.sh" $size "$dir/state-$size.txt"
  printf '%10d bytes: norvalume-status %s KiB peak, grep %s KiB peak\n' $size \
    "$(/usr/bin/time -f %M "$status" "$dir/state-$size.txt" 2>&1 >/dev/null)" \
    "$(/usr/bin/time -f %M grep -c -i prog "$dir/state-$size.txt" 2>&1 >/dev/null)"
done
# grep stops at its first match when writing to /dev/null, so both write to a pipe.
hyperfine -N --output=pipe --warmup 3 -r 30 "$status $dir/state-104857600.txt" "grep -c -i prog $dir/state-104857600.txt"
