#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build with its tests, the same tests with every
# new thread started late or first, shuffled repeats of the suites whose tests start threads, the tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the thread-heavy suites built with ThreadSanitizer, and a bounded run
# of the fuzz targets. The closing line counts passed, failed and skipped cases; the exit status is
# 0 when none failed.
# KALVOR_FUZZ_SECONDS sets the fuzzing time per target (30 by default; 0 skips fuzzing).
#
# The stages overlap: the release build comes first; then the sanitizer, thread-sanitizer and fuzz
# trees are built one after the other in the background (at a lower priority) while the release
# tests and the repeats run, and each later stage's tests start as soon as its tree is built. The
# fuzz targets run side by side once theirs is. Every tree builds only what its stage runs (the
# target kalvor_tests: no benchmark, no demonstration). Each stage's output is shown whole when it
# ends, in the order above, with its wall-clock and CPU time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh
. scripts/xserver.sh
trap kalvor_stop_display EXIT
kalvor_ensure_display || echo "test: no X display could be started; the X11 tests will be skipped"

jobs=$(nproc)
# The suites whose tests start threads, with the repeats each gets in the stress stage: fifty
# shuffled runs where a run takes seconds, fewer where it takes ten seconds or more (the frames
# under a window manager wait that long for the manager's late moves). A test that passes only
# alone, or a rare hang or race, fails there; gtest prints the seed that shows it again. The cases
# that race processes and start no thread of their own (kv_core_races, taken out of kv_core) get a
# few runs: each run is a long race already, its time bounded by its count of saves.
stress_groups=(
    "50 ^(kv_platform|kv_pmframe|kv_shell|kv_core|kv_fit|kv_builder|kv_import_ui)(_x11)?$"
    "20 ^kv_platform_x11_wm$"
    "10 ^(kv_fitui|kv_params|kv_plate_ui)$"
    "5 ^(kv_experiment|kv_dataedit)$"
    "3 ^kv_core_races$"
)
# The ThreadSanitizer stage: the same suites, headless (the experiment windows' X11 tests take
# screenshots, too slow to time there).
tsan_suites='^((kv_platform|kv_pmframe|kv_shell)(_x11)?|kv_core|kv_fit|kv_experiment|kv_fitui|kv_params|kv_builder|kv_dataedit|kv_import_ui|kv_plate_ui)$'
tsan_targets="kv_platform_tests kv_pmframe_tests kv_shell_tests kv_core_tests kv_fit_tests kv_experiment_tests kv_fitui_tests kv_params_tests kv_builder_tests kv_dataedit_tests kv_import_ui_tests kv_plate_ui_tests"
# A test program that hangs fails after this many seconds instead of holding CI to its limit.
timeout=1200
# The same for a program of the stress stage, which runs its cases up to fifty times: a window
# suite there takes some 950 s beside another test command, and more on a busier machine.
stress_timeout=2400
fuzz_seconds=${KALVOR_FUZZ_SECONDS:-30}
# A fuzz input that runs longer than this fails the run (an endless loop is a fault).
fuzz_input_seconds=10
mkdir -p build
rm -f build/*.done

# Configures a build tree with Ninja (a tree configured before keeps its generator).
configure() {
    local dir=$1
    shift
    local generator=()
    [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
    cmake -S . -B "$dir" "${generator[@]}" -DKALVOR_WERROR=ON "$@" >/dev/null
}

# Seconds from bash's "times" line of the children: "0m1.500s 0m0.250s" -> 1.75.
cpu_seconds() {
    awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } printf "%.0f", t }'
}
# The processor seconds of this shell's ended children so far, in the variable named by $1.
# "times" must run in this shell itself: in a command substitution it would tell the
# substitution's own (empty) children.
children_cpu() {
    local file
    file=$(mktemp)
    times >"$file"
    printf -v "$1" '%s' "$(tail -n 1 "$file" | cpu_seconds)"
    rm -f "$file"
}

# Runs a stage in the background: stage <name> <command...>. Its output goes to build/<name>.log;
# build/<name>.done gets its exit status, wall-clock seconds and CPU seconds when it ends.
declare -A stage_pid
stage() {
    local name=$1
    shift
    (
        start=$SECONDS
        status=0
        "$@" >"build/$name.log" 2>&1 || status=$?
        children_cpu cpu
        echo "$status $((SECONDS - start)) $cpu" >"build/$name.done"
    ) &
    stage_pid[$name]=$!
}

# Waits for a stage, shows its output under its title and its times: finish <name> <title>. The
# answer is its exit status.
finish() {
    local name=$1 title=$2
    if [ -n "${stage_pid[$name]:-}" ]; then wait "${stage_pid[$name]}" || true; fi
    while [ ! -f "build/$name.done" ]; do sleep 2; done
    echo "== $title"
    cat "build/$name.log"
    local status wall cpu
    read -r status wall cpu <"build/$name.done"
    echo "-- $name: ${wall}s, ${cpu}s CPU$([ "$status" -eq 0 ] || echo ", exit status $status")"
    return "$status"
}

# Whether a stage has ended well so far (for a stage that waits for another).
ended_well() {
    while [ ! -f "build/$1.done" ]; do sleep 2; done
    [ "$(cut -d' ' -f1 "build/$1.done")" -eq 0 ]
}

# Runs the tests of a tree: tests <dir> <ctest args...>. Results go to <dir>/test-results.
tests() {
    local dir=$1
    shift
    rm -rf "$dir/test-results"
    (cd "$dir" && ctest --output-on-failure --timeout "$timeout" -j"$jobs" "$@") || true
}

# Counts the cases of a run (scripts/testcount.sh): count <run> <build dir> <ctest log>.
count() {
    echo "-- $1: cases"
    bash scripts/testcount.sh "$2" "$3" | tee "build/$1-count.log"
}

# Debug information as line tables only in every tree, enough for a failure's stack: full
# information made the release tree's objects four times the size and each compile a tenth longer.
build_release() {
    configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
    cmake --build build/release -j"$jobs" --target kalvor_tests
}

# The trees of the checking builds, in the background and at a lower priority than the tests
# (which then keep their timing).
build_sanitize() {
    configure build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKALVOR_SANITIZE=ON -DKALVOR_BENCH=OFF \
        -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1"
    nice -n 10 cmake --build build/sanitize -j"$jobs" --target kalvor_tests
}
build_tsan() {
    configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVOR_TSAN=ON -DKALVOR_BENCH=OFF \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
    nice -n 10 cmake --build build/tsan -j"$jobs" --target $tsan_targets
}
build_fuzz() {
    # Warnings are errors in the g++ trees; clang's own set (its vectoriser's reports among them)
    # is not held to that here.
    configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_COMPILER=clang -DKALVOR_FUZZ=ON -DKALVOR_BENCH=OFF -DKALVOR_TESTS=OFF \
        -DKALVOR_WERROR=OFF \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
    nice -n 10 cmake --build build/fuzz -j"$jobs" --target kalvor_fuzz_targets
}
build_checks() {
    stage sanitize-build build_sanitize
    wait "${stage_pid[sanitize-build]}" || true
    stage tsan-build build_tsan
    wait "${stage_pid[tsan-build]}" || true
    if [ "$fuzz_seconds" != "0" ]; then
        stage fuzz-build build_fuzz
        wait "${stage_pid[fuzz-build]}" || true
    fi
}

# One fuzz target for fuzz_seconds: prints "<name>: passed" or "<name>: FAILED" (also for a target
# that left a file in the temporary directory), then its log's end. Undefined behaviour is fatal
# in this build, and so is an input that runs too long. The target starts from its seeds
# (fuzz/seeds/<reader>) and mutates with the tokens of its dictionary
# (fuzz/dictionaries/<reader>.dict), when it has them.
fuzz_one() {
    local target=$1 name reader corpus seeds dictionary
    name=$(basename "$target")
    reader=${name#fuzz_}
    corpus="build/fuzz/corpus-$name"
    mkdir -p "$corpus"
    seeds="$root/fuzz/seeds/$reader"
    dictionary="$root/fuzz/dictionaries/$reader.dict"
    local dirs=("$corpus") options=()
    if [ -d "$seeds" ]; then dirs+=("$seeds"); fi
    if [ -f "$dictionary" ]; then options+=(-dict="$dictionary"); fi
    # The target gets an empty temporary directory of its own; afterwards nothing may be left
    # there, nor in /tmp under a name with the target's process id.
    local scratch="$root/build/fuzz/tmp-$name"
    rm -rf "$scratch"
    mkdir -p "$scratch"
    touch "$scratch.start"
    local verdict=passed pid left
    TMPDIR="$scratch" UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 nice -n 5 "$target" \
        -max_total_time="$fuzz_seconds" -timeout="$fuzz_input_seconds" -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="build/fuzz/$name-" "${options[@]}" "${dirs[@]}" \
        >"build/fuzz/$name.log" 2>&1 &
    pid=$!
    wait "$pid" || verdict=FAILED
    left=$({
        find "$scratch" -mindepth 1
        find /tmp -maxdepth 1 -user "$(id -u)" -newer "$scratch.start" \
            -regextype posix-extended -regex ".*[^0-9]$pid([^0-9].*)?"
    } 2>/dev/null)
    rm -rf "$scratch" "$scratch.start"
    if [ -n "$left" ]; then
        verdict=FAILED
        printf 'files left in the temporary directory:\n%s\n' "$left" >>"build/fuzz/$name.log"
    fi
    {
        echo "-- $name: $verdict"
        tail -n 12 "build/fuzz/$name.log"
    } >"build/fuzz/$name.result"
}
fuzz_all() {
    rm -f build/fuzz/*.result
    local targets=()
    for target in build/fuzz/fuzz/fuzz_*; do
        [ -x "$target" ] || continue
        targets+=("$target")
    done
    if [ ${#targets[@]} -eq 0 ]; then
        echo "no fuzz target was built"
        return 1
    fi
    export -f fuzz_one
    export root fuzz_seconds fuzz_input_seconds
    printf '%s\n' "${targets[@]}" |
        xargs -P "$((jobs / 2 > 0 ? jobs / 2 : 1))" -I{} bash -c 'fuzz_one "$@"' _ {}
    cat build/fuzz/*.result
}

echo "== release build"
start=$SECONDS
children_cpu cpu_before
build_release
children_cpu cpu_after
echo "-- release build: $((SECONDS - start))s, $((cpu_after - cpu_before))s CPU"

stage checks build_checks

stage release tests build/release
finish release "release tests" || true
count release build/release build/release.log

# The release tests again, headless (the X11 suites aside), with each new thread started as a
# loaded machine may start it (tools/slowstart): first every new thread runs 50 ms before its
# creator goes on, then every new thread waits 50 ms before it runs. A case that needs one thread to
# be slower or faster than another, or waits a fixed time for another thread's work, fails here on
# every run instead of now and then on a busy machine. Each run takes about a minute, mostly asleep.
slow_start() {
    local mode=$1
    (cd build/release && env -u DISPLAY KALVOR_SLOW_START="$mode" \
        LD_PRELOAD="$root/build/release/tools/slowstart/libkv_slowstart.so" \
        ctest --output-on-failure --timeout "$timeout" -j"$jobs" -E '_x11') || true
}
declare -A slow_titles=([creator]="each new thread runs before its creator goes on"
    [thread]="each new thread starts late")
for mode in creator thread; do
    rm -rf build/release/test-results
    stage "slow-$mode" slow_start "$mode"
    finish "slow-$mode" "release tests, headless, ${slow_titles[$mode]}" || true
    count "slow-$mode" build/release "build/slow-$mode.log"
done

# Each case is counted once in the stress stage: it passes when it passed in every repeat (a
# program whose repeats failed counts as a failure even when its last repeat passed).
# The groups run side by side, and so do the window suites, each on an X server of its own: the
# suites mostly wait (for a thread, a window manager, a timer), so the stage takes about as long as
# its slowest suite and little processor time.
stress() {
    local i pids=()
    for i in "${!stress_groups[@]}"; do
        local group=${stress_groups[$i]}
        local repeats=${group%% *} suites=${group#* }
        (
            echo "-- $repeats shuffled runs: $suites"
            cd build/release && GTEST_REPEAT=$repeats GTEST_SHUFFLE=1 \
                ctest --output-on-failure --timeout "$stress_timeout" -j"$jobs" -R "$suites" ||
                true
        ) >"build/stress-$i.log" 2>&1 &
        pids+=($!)
    done
    wait "${pids[@]}" || true
    for i in "${!stress_groups[@]}"; do cat "build/stress-$i.log"; done
}
rm -rf build/release/test-results
stage stress stress
finish stress "stress: shuffled repeats of the suites that start threads (each case counted once)" ||
    true
count stress build/release build/stress.log

run_sanitize() {
    ended_well sanitize-build || { echo "the sanitizer build failed"; return 1; }
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 tests build/sanitize
}
run_tsan() {
    ended_well tsan-build || { echo "the thread sanitizer build failed"; return 1; }
    # Known false reports of the system's libraries are suppressed there (each says why).
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp" \
        tests build/tsan -R "$tsan_suites"
}
run_fuzz() {
    ended_well fuzz-build || { echo "the fuzz build failed"; return 1; }
    fuzz_all
}
stage sanitize run_sanitize
stage tsan run_tsan
# The fuzz targets run once their tree is built, beside the sanitizer tests.
if [ "$fuzz_seconds" != "0" ]; then stage fuzz run_fuzz; fi

# A tree that did not build counts as one failure.
failed_builds=0
finish sanitize-build "sanitizer build (address, undefined)" || failed_builds=$((failed_builds + 1))
finish sanitize "sanitizer tests" || true
count sanitize build/sanitize build/sanitize.log
finish tsan-build "thread sanitizer build of the thread-heavy suites" ||
    failed_builds=$((failed_builds + 1))
finish tsan "thread sanitizer tests" || true
count tsan build/tsan build/tsan.log
fuzzed=0
fuzz_failed=0
fuzz_skipped=0
if [ "$fuzz_seconds" != "0" ]; then
    fuzz_built=1
    finish fuzz-build "fuzz build" || { failed_builds=$((failed_builds + 1)); fuzz_built=0; }
    finish fuzz "fuzz targets (${fuzz_seconds}s each, ${fuzz_input_seconds}s at most an input)" ||
        true
    fuzzed=$(grep -c ': passed$' build/fuzz.log || true)
    fuzz_failed=$(grep -c ': FAILED$' build/fuzz.log || true)
    fuzz_skipped=$(grep -c ': skipped (' build/fuzz.log || true)
    # A fuzz tree that built but gave no target a run has fuzzed nothing: that fails once, as a
    # build that failed does (which has counted already).
    if [ "$fuzz_built" -eq 1 ] && [ $((fuzzed + fuzz_failed + fuzz_skipped)) -eq 0 ]; then
        echo "-- fuzz: no fuzz target ran; counted as one failure"
        fuzz_failed=1
    fi
fi
wait "${stage_pid[checks]}" || true

# One closing line for the whole run: the test cases of every run and the fuzz targets (each
# skipped case is listed with its reason under its run above); a build that failed counts once.
passed=$fuzzed
failed=$((fuzz_failed + failed_builds))
skipped=$fuzz_skipped
for run in release slow-creator slow-thread stress sanitize tsan; do
    read -r p _ f _ s _ < <(tail -n 1 "build/$run-count.log")
    passed=$((passed + p))
    failed=$((failed + f))
    skipped=$((skipped + s))
done
children_cpu cpu_all
echo "-- whole run: ${SECONDS}s, ${cpu_all}s CPU"
echo "kalvor: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
