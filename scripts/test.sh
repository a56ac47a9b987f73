#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test. Installs missing Debian packages first. Arguments are
# passed on to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
source scripts/build-env.sh

BUILD_DIR=${ARDO_TEST_BUILD_DIR:-build-test}
JOBS=${ARDO_JOBS:-$(nproc)}

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDO_SANITIZE=ON -DARDO_BUILD_TESTS=ON
cmake --build "$BUILD_DIR" -j "$JOBS"
if [ -n "${ARDO_TEST_ONLY_BUILD:-}" ]; then
  exit 0
fi

source scripts/test-env.sh

# Tests that show windows need a display: one virtual X server for the run.
cd "$BUILD_DIR"
status=0
xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -j "$JOBS" "$@" || status=$?

# The output of a failed test scrolls away among the others': print it again
# (its last lines) after the summary, where a truncated log still shows it.
if [ "$status" -ne 0 ] && [ -s Testing/Temporary/LastTestsFailed.log ]; then
  while IFS=: read -r _ name; do
    echo "===== output of the failed test $name (last 60 lines) ====="
    awk -v t="$name" '
      index($0, " Testing: " t) && substr($0, index($0, " Testing: ") + 10) == t { on = 1 }
      on { print }
      on && index($0, "\"" t "\" end time") == 1 { on = 0 }
    ' Testing/Temporary/LastTest.log | tail -n 60
  done < Testing/Temporary/LastTestsFailed.log
fi
exit "$status"
