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
xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -j "$JOBS" "$@"
