#!/usr/bin/env bash
# Refreshes the images of docs/images/ that the README shows, as screenshots of the program's own
# windows on a virtual X display: the main window (first start, no experiment open), graph windows
# with titled linear and logarithmic axes, and the colour tool. Run it when the look changes, look
# at the images, and commit them. Needs Xvfb (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${KALVOR_BUILD_DIR:-build/release}
out=docs/images

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j3 --target kalvor kalvor_showcase kv_xshot

# A display of our own, so that no other window shows in the images.
# shellcheck source=scripts/xserver.sh
source scripts/xserver.sh
unset DISPLAY KALVOR_HEADLESS
kalvor_ensure_display || { echo "docimages: no X server (install Xvfb)" >&2; exit 1; }
scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    kalvor_stop_display
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$out"

# The main window at its first start: a copy of the program keeps its settings in the scratch
# directory.
cp "$build/shell/kalvor" "$scratch/kalvor"
(cd "$scratch" && exec ./kalvor) &
pids+=($!)
"$build/tools/xshot/kv_xshot" "$out/main-window.png" "Kalvor"
kill "${pids[-1]}" 2>/dev/null || true
wait "${pids[-1]}" 2>/dev/null || true

# The graph windows and the colour tool.
"$build/graphics/kalvor_showcase" 60 &
pids+=($!)
"$build/tools/xshot/kv_xshot" "$out/graph-linear.png" "Graph: linear axes"
"$build/tools/xshot/kv_xshot" "$out/graph-logarithmic.png" "Graph: logarithmic axes"
"$build/tools/xshot/kv_xshot" "$out/color-tool.png" "Color Selector"
kill "${pids[-1]}" 2>/dev/null || true

echo "docimages: wrote $(cd "$out" && ls -- *.png | tr '\n' ' ')in $root/$out"
