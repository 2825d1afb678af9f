#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build with its tests, 50 shuffled runs of the
# thread-heavy suites, the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# the thread-heavy suites built with ThreadSanitizer, and a bounded run of the fuzz targets. The
# closing line counts passed, failed and skipped cases; the exit status is 0 when none failed.
# KALVOR_FUZZ_SECONDS sets the fuzzing time per target (30 by default; 0 skips fuzzing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh
. scripts/xserver.sh
trap kalvor_stop_display EXIT
kalvor_ensure_display || echo "test: no X display could be started; the X11 tests will be skipped"

jobs=$(nproc)
# The suites whose tests run threads (their headless and their X11 tests), and their programs. The
# experiment windows' headless suite joins the ThreadSanitizer run (its X11 tests take screenshots,
# too slow to time there); fifty runs of it would take longer than the rest of the stress stage. The
# import windows' suite joins it for the Data-Loader's thread, the dataset tools' for the residual
# job.
thread_suites='^(kv_platform|kv_pmframe|kv_shell)(_x11)?$'
tsan_suites='^((kv_platform|kv_pmframe|kv_shell)(_x11)?|kv_experiment|kv_fitui|kv_dataedit|kv_import_ui)$'
thread_targets="kv_platform_tests kv_pmframe_tests kv_shell_tests kv_experiment_tests kv_fitui_tests kv_dataedit_tests kv_import_ui_tests"
# A test program that hangs fails after this many seconds instead of holding CI to its limit.
timeout=1200

# Counts the cases of one ctest run (scripts/testcount.sh): run name, build dir.
count() {
    echo "-- $1: cases"
    bash scripts/testcount.sh "$2" "build/$1-ctest.log" | tee "build/$1-count.log"
}
fuzz_seconds=${KALVOR_FUZZ_SECONDS:-30}
fuzzed=0
fuzz_failed=0
mkdir -p build

echo "== release build"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVOR_WERROR=ON >/dev/null
cmake --build build/release -j"$jobs"
rm -rf build/release/test-results
(cd build/release && ctest --output-on-failure --timeout "$timeout" -j"$jobs") |
    tee build/release-ctest.log || true
count release build/release

# The suites whose tests run threads: each passes 50 runs in a shuffled order (a test that passes
# only alone, or a rare hang or race, fails here; gtest prints the seed that shows it again).
echo "== stress: the thread-heavy suites, 50 shuffled runs each"
(cd build/release && GTEST_REPEAT=50 GTEST_SHUFFLE=1 \
    ctest --output-on-failure --timeout "$timeout" -j"$jobs" -R "$thread_suites") |
    tee build/stress-ctest.log || true
count stress build/stress-results-none

echo "== sanitizer build (address, undefined)"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKALVOR_SANITIZE=ON -DKALVOR_WERROR=ON \
    -DKALVOR_BENCH=OFF >/dev/null
cmake --build build/sanitize -j"$jobs"
rm -rf build/sanitize/test-results
(cd build/sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --output-on-failure --timeout "$timeout" -j"$jobs") | tee build/sanitize-ctest.log || true
count sanitize build/sanitize

echo "== thread sanitizer build of the thread-heavy suites"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVOR_TSAN=ON -DKALVOR_WERROR=ON \
    -DKALVOR_BENCH=OFF >/dev/null
cmake --build build/tsan -j"$jobs" --target $thread_targets
rm -rf build/tsan/test-results
(cd build/tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --output-on-failure --timeout "$timeout" -j"$jobs" -R "$tsan_suites") |
    tee build/tsan-ctest.log || true
count tsan build/tsan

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
        dirs=("$corpus")
        if [ -d "$seeds" ]; then dirs+=("$seeds"); fi
        if "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=1 \
            "${dirs[@]}" >"build/fuzz/$name.log" 2>&1; then
            fuzzed=$((fuzzed + 1))
        else
            fuzz_failed=$((fuzz_failed + 1))
            echo "$name: FAILED (build/fuzz/$name.log)"
        fi
        tail -n 12 "build/fuzz/$name.log"
    done
fi
# One closing line for the whole run: the test cases of every run and the fuzz targets (each
# skipped case is listed with its reason under its run above).
passed=$fuzzed
failed=$fuzz_failed
skipped=0
for run in release stress sanitize tsan; do
    read -r p _ f _ s _ < <(tail -n 1 "build/$run-count.log")
    passed=$((passed + p))
    failed=$((failed + f))
    skipped=$((skipped + s))
done
echo "kalvor: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
