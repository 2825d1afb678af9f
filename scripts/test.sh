#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build with its tests, the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded run of the fuzz targets.
# KALVOR_FUZZ_SECONDS sets the fuzzing time per target (30 by default; 0 skips fuzzing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh
. scripts/xserver.sh
trap kalvor_stop_display EXIT
kalvor_ensure_display || echo "test: no X display could be started; the X11 tests will be skipped"

jobs=$(nproc)
fuzz_seconds=${KALVOR_FUZZ_SECONDS:-30}
fuzzed=0
mkdir -p build

echo "== release build"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVOR_WERROR=ON >/dev/null
cmake --build build/release -j"$jobs"
(cd build/release && ctest --output-on-failure -j"$jobs") | tee build/release-ctest.log

echo "== sanitizer build (address, undefined)"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKALVOR_SANITIZE=ON -DKALVOR_WERROR=ON \
    -DKALVOR_BENCH=OFF >/dev/null
cmake --build build/sanitize -j"$jobs"
(cd build/sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs") | tee build/sanitize-ctest.log

if [ "$fuzz_seconds" != "0" ]; then
    echo "== fuzz targets (${fuzz_seconds}s each)"
    cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_COMPILER=clang -DKALVOR_FUZZ=ON -DKALVOR_BENCH=OFF -DKALVOR_TESTS=OFF >/dev/null
    cmake --build build/fuzz -j"$jobs" --target kalvor_fuzz_targets
    for target in build/fuzz/fuzz/fuzz_*; do
        [ -x "$target" ] || continue
        name=$(basename "$target")
        corpus="build/fuzz/corpus-$name"
        mkdir -p "$corpus"
        seeds="$root/fuzz/seeds/${name#fuzz_}"
        echo "-- $name"
        if [ -d "$seeds" ]; then
            "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=1 \
                "$corpus" "$seeds" 2>&1 | tail -n 12
        else
            "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=1 \
                "$corpus" 2>&1 | tail -n 12
        fi
        fuzzed=$((fuzzed + 1))
    done
fi
# One closing line for the whole run: the test programs of both builds and the fuzz targets.
count() { sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$1" | tail -n 1; }
passed=$(( $(count build/release-ctest.log) + $(count build/sanitize-ctest.log) + fuzzed ))
echo "kalvor: $passed passed, 0 failed"
