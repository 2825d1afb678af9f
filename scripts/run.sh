#!/usr/bin/env bash
# Sets up, builds and starts the program (arguments go to the program, e.g. -nqt).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$jobs" --target kalvor
exec build/release/shell/kalvor "$@"
