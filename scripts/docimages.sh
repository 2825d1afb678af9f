#!/usr/bin/env bash
# Refreshes the images of docs/images/ that the README shows, as screenshots of the program's own
# windows on a virtual X display: the main window (first start, no experiment open), graph windows
# with titled linear and logarithmic axes, the colour tool, the microplate template definition over
# a marked-up plate, and the copies of dialog pictures in docs/images/dialogs/. Run it when the look
# changes, look at the images, and commit them. Needs Xvfb (scripts/setup.sh installs it).
# The README's other pictures (experiment windows and their dialogs at work) were taken by hand:
# the program driven with xdotool on such a display, each window saved with kv_xshot.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${KALVOR_BUILD_DIR:-build/release}
out=docs/images

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j3 --target kalvor kalvor_showcase kv_xshot kv_resources_tests \
    kv_plate_ui_tests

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
wait "${pids[-1]}" 2>/dev/null || true

# The layout check pictures every dialog as first shown; docs/images/dialogs/ keeps the ones it has.
"$build/resources/kv_resources_tests" --gtest_filter='*X11*' >/dev/null
for f in "$out"/dialogs/*.png; do cp "$build/resources/dialogs/$(basename "$f")" "$f"; done

# The plate dialogs' check pictures the whole screen over its marked-up plate, in its own folder.
(cd "$build/plate/ui" && ./kv_plate_ui_tests --gtest_filter='PlateX11.EachDialogOnTheDisplay' >/dev/null)
cp "$build/plate/ui/plate-template-definition.png" "$out/"

echo "docimages: wrote $(cd "$out" && ls -- *.png | tr '\n' ' ')in $root/$out"
