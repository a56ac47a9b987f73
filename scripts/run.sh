#!/usr/bin/env bash
# Builds the plug-ins and the stand-in host (optimised, no tests) and runs
# the host shell with both plug-ins. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

BUILD_DIR=${ARDO_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDO_SANITIZE=OFF -DARDO_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" -j "${ARDO_JOBS:-$(nproc)}"

"$BUILD_DIR/bin/ardo-host" "$@"
echo "Logs: ${HOME}/ArdoLogs"
