#!/usr/bin/env bash
# Runs the whole test suite repeatedly under load: each test until it fails,
# at most N times (default 10), with twice as many jobs as cores. Builds the
# sanitizer tree first, like the test command. Use it before landing work
# that touches threads, sockets or time-outs.
#   scripts/stress.sh [N] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

REPEAT=${1:-10}
shift || true
JOBS=${ARDO_JOBS:-$(( 2 * $(nproc) ))}

ARDO_TEST_ONLY_BUILD=1 bash scripts/test.sh
source scripts/test-env.sh
cd "${ARDO_TEST_BUILD_DIR:-build-test}"
xvfb-run -a -s "-screen 0 1600x1200x24" \
  ctest --output-on-failure -j "$JOBS" --repeat "until-fail:$REPEAT" "$@"
