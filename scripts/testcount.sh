#!/usr/bin/env bash
# Counts the test cases of one ctest run: testcount.sh <build dir> <ctest log>.
# Each test program leaves <build dir>/test-results/<test>.xml (see cmake/KalvorLibrary.cmake); a
# test without one (a plain command, or a program that crashed before writing it) counts as one case
# by ctest's verdict. Prints each skipped case with its reason, then one line:
# "<passed> passed, <failed> failed, <skipped> skipped".
set -euo pipefail
build=$1
log=$2
results="$build/test-results"

passed=0
failed=0
skipped=0

# The value of attribute $2 of the first <testsuites> element of file $1 (0 when absent).
attribute() {
    local v
    v=$(grep -m1 -o "<testsuites [^>]*" "$1" | grep -o " $2=\"[0-9]*\"" | grep -o '[0-9]*' || true)
    echo "${v:-0}"
}

# ctest's lines: "  3/12 Test  #3: kv_platform ......   Passed    0.89 sec" or "***Failed" etc.:
# the test's name, then its verdict's first word.
verdicts='^ *[0-9]*\/[0-9]* *Test *#[0-9]*: \([^ ]*\) [ .]*\(\*\*\*\)\{0,1\}\([A-Za-z]*\).*'
while read -r name verdict; do
    xml="$results/$name.xml"
    if [ -f "$xml" ]; then
        tests=$(attribute "$xml" tests)
        failures=$(attribute "$xml" failures)
        errors=$(attribute "$xml" errors)
        disabled=$(attribute "$xml" disabled)
        skips=$(grep -c 'result="skipped"' "$xml" || true)
        bad=$((failures + errors))
        # A program that failed after its cases passed (a crash on the way out) fails once.
        if [ "$verdict" != "Passed" ] && [ "$bad" -eq 0 ]; then bad=1; fi
        passed=$((passed + tests - failures - errors - disabled - skips))
        failed=$((failed + bad))
        skipped=$((skipped + skips))
        # Why each case skipped: its name and the message GTEST_SKIP gave.
        awk -v test="$name" '
            /<testcase / {
                match($0, / name="[^"]*"/); n = substr($0, RSTART + 7, RLENGTH - 8)
                match($0, / classname="[^"]*"/); c = substr($0, RSTART + 12, RLENGTH - 13)
            }
            /<skipped message=/ {
                match($0, /message="[^"]*"/); m = substr($0, RSTART + 9, RLENGTH - 10)
                gsub(/&#x0A;/, ": ", m); gsub(/&quot;/, "\"", m); gsub(/&apos;/, "'"'"'", m)
                gsub(/&lt;/, "<", m); gsub(/&gt;/, ">", m); gsub(/&amp;/, "\\&", m)
                print "skipped: " test " " c "." n " (" m ")"
            }' "$xml"
    else
        case "$verdict" in
        Passed) passed=$((passed + 1)) ;;
        Skipped | Not) skipped=$((skipped + 1)); echo "skipped: $name (ctest: not run)" ;;
        *) failed=$((failed + 1)) ;;
        esac
    fi
done < <(sed -n "s/$verdicts/\\1 \\3/p" "$log")

echo "$passed passed, $failed failed, $skipped skipped"
