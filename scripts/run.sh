#!/usr/bin/env bash
# Installs what is missing, builds, and shows the status of the sample work unit.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DNORVALUME_GUI=OFF -DNORVALUME_TESTS=OFF
cmake --build build/run
build/run/app/norvalume-status resources/sample-state.txt
