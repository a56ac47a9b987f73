#!/usr/bin/env bash
# Prints the slowest build steps and tests of the last run of the test
# command (or of the build folder given), so a step or test that has grown
# is seen at once. Usage: scripts/slowest.sh [BUILD_DIR] [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${1:-${ARDO_TEST_BUILD_DIR:-build-test}}
COUNT=${2:-20}

if [ ! -f "$BUILD_DIR/.ninja_log" ]; then
  echo "no build log in $BUILD_DIR (run the test command first)" >&2
  exit 1
fi

# The lists are cut with sed, which reads to the end: head would stop sort
# with SIGPIPE, a failure under pipefail once the list passes a pipe's size.
# The ninja log keeps a line per output and build; the last one of each
# output is its last build. Times are in milliseconds.
echo "== the $COUNT slowest build steps of the last build (seconds) =="
awk -F'\t' '!/^#/ { start[$4] = $1; end[$4] = $2 }
  END { for (out in end) printf "%8.1f  %s\n", (end[out] - start[out]) / 1000, out }' "$BUILD_DIR/.ninja_log" |
  sort -rn | sed -n "1,${COUNT}p"
awk -F'\t' '!/^#/ { start[$4] = $1; end[$4] = $2 }
  END { for (out in end) total += end[out] - start[out]; printf "all steps: %.0f CPU-seconds\n", total / 1000 }' \
  "$BUILD_DIR/.ninja_log"

# ctest keeps each test's last time in its cost data: "NAME RUNS SECONDS".
costs="$BUILD_DIR/Testing/Temporary/CTestCostData.txt"
if [ ! -f "$costs" ]; then
  echo "no test times in $BUILD_DIR (no test has run yet)"
  exit 0
fi
echo
echo "== the $COUNT slowest tests of the last run (seconds) =="
awk '/^---/ { exit } NF == 3 { printf "%8.1f  %s\n", $3, $1 }' "$costs" | sort -rn | sed -n "1,${COUNT}p"
awk '/^---/ { exit } NF == 3 { total += $3; n++ } END { printf "all %d tests: %.0f seconds\n", n, total }' "$costs"
