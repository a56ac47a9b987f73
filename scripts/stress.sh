#!/usr/bin/env bash
# Runs the whole test suite repeatedly under load: each test until it fails,
# at most N times (default 10), with twice as many jobs as cores. Builds the
# sanitizer tree first, like the test command, and every fuzz target with
# clang and libFuzzer (scripts/fuzz.sh build; the test command replays their
# inputs with the project's compiler, so only this build sees what clang
# alone refuses). Use it before landing work that touches threads, sockets,
# time-outs or a parser of outside input.
#   scripts/stress.sh [N] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

REPEAT=${1:-10}
shift || true
JOBS=${ARDO_JOBS:-$(( 2 * $(nproc) ))}

ARDO_TEST_ONLY_BUILD=1 bash scripts/test.sh
ARDO_JOBS=${ARDO_JOBS:-$(nproc)} bash scripts/fuzz.sh build
source scripts/test-env.sh
cd "${ARDO_TEST_BUILD_DIR:-build-test}"
xvfb-run -a -s "-screen 0 1600x1200x24" \
  ctest --output-on-failure -j "$JOBS" --repeat "until-fail:$REPEAT" "$@"
