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
# The tests wait now and then (for a window, a shell, a peer): one test
# more than the cores keeps them busy (on two cores about a tenth faster).
TEST_JOBS=${ARDO_TEST_JOBS:-$((JOBS + 1))}

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDO_SANITIZE=ON -DARDO_BUILD_TESTS=ON
cmake --build "$BUILD_DIR" -j "$JOBS"
if [ -n "${ARDO_TEST_ONLY_BUILD:-}" ]; then
  exit 0
fi

source scripts/test-env.sh

# Tests that show windows need a display: one virtual X server for the run.
cd "$BUILD_DIR"
status=0
xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -j "$TEST_JOBS" "$@" || status=$?

# A test that drives windows with synthetic input on a loaded machine can
# fail now and then where the same test passes when run again. Failed tests
# run again, twice at most; the run passes when they then pass, and the
# summary names each of them. A test that fails three times fails the run.
rm -f first-failures.log first-failures-output.log
if [ "$status" -ne 0 ] && [ -s Testing/Temporary/LastTestsFailed.log ]; then
  cp Testing/Temporary/LastTestsFailed.log first-failures.log
  cp Testing/Temporary/LastTest.log first-failures-output.log
  for rerun in 1 2; do
    echo "===== running the failed tests again (time $rerun of 2) ====="
    status=0
    xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure --rerun-failed -j "$TEST_JOBS" || status=$?
    [ "$status" -eq 0 ] && break
  done
  echo "===== tests that failed in the first run ====="
  cut -d: -f2- first-failures.log
  if [ "$status" -eq 0 ]; then
    echo "(each passed when run again)"
  fi
fi

# The output of a failed test scrolls away among the others': print it again
# (its last lines) after the summary, where a truncated log still shows it.
print_outputs() { # FAILED-LIST TEST-LOG
  while IFS=: read -r _ name; do
    echo "===== output of the failed test $name (last 60 lines) ====="
    awk -v t="$name" '
      index($0, " Testing: " t) && substr($0, index($0, " Testing: ") + 10) == t { on = 1 }
      on { print }
      on && index($0, "\"" t "\" end time") == 1 { on = 0 }
    ' "$2" | tail -n 60
  done < "$1"
}
if [ "$status" -ne 0 ] && [ -s Testing/Temporary/LastTestsFailed.log ]; then
  print_outputs Testing/Temporary/LastTestsFailed.log Testing/Temporary/LastTest.log
elif [ -s first-failures.log ]; then
  print_outputs first-failures.log first-failures-output.log
fi
exit "$status"
