#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$jobs"
if [ -x build/release/shell/kalvor ]; then
    exec build/release/shell/kalvor "$@"
fi
# Until the program itself is built, this runs the demonstration of the foundation classes.
exec build/release/foundation/kalvor_demo "$@"
