#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer for a number of seconds:
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   scripts/fuzz.sh list
#   scripts/fuzz.sh build      (every target, run by scripts/stress.sh)
#
# e.g. scripts/fuzz.sh ini 600, or scripts/fuzz.sh mini_server 600 -jobs=3 -workers=3.
# The targets are built with clang in a folder of their own (build-fuzz, or
# ARDO_FUZZ_BUILD_DIR). The fuzzer starts from the checked-in seeds
# (tests/fuzz/corpus/TARGET) and past findings (tests/fuzz/crashes/TARGET),
# keeps what it learns in build-fuzz/corpus/TARGET and writes an input that
# fails into build-fuzz/findings/TARGET/. Once the parser is fixed, that
# input goes into tests/fuzz/crashes/TARGET, where the test command replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || { [ "$1" != list ] && [ "$1" != build ] && [ $# -lt 2 ]; }; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options...] | $0 list | $0 build" >&2
  exit 2
fi
targets() { sed -n 's/^ardo_add_fuzz_target(\([a-z_]*\).*/\1/p' tests/fuzz/CMakeLists.txt; }
if [ "$1" = list ]; then
  targets
  exit 0
fi

bash scripts/deps.sh fuzz
source scripts/build-env.sh

BUILD_DIR=${ARDO_FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${ARDO_JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DARDO_FUZZ=ON -DARDO_BUILD_TESTS=OFF >/dev/null
if [ "$1" = build ]; then
  # shellcheck disable=SC2046
  cmake --build "$BUILD_DIR" -j "$JOBS" --target $(targets | sed 's/^/fuzz_/')
  exit 0
fi
TARGET=$1
DURATION=$2
shift 2
cmake --build "$BUILD_DIR" -j "$JOBS" --target "fuzz_$TARGET"

mkdir -p "$BUILD_DIR/corpus/$TARGET" "$BUILD_DIR/findings/$TARGET"
SEEDS=()
for folder in "tests/fuzz/corpus/$TARGET" "tests/fuzz/crashes/$TARGET"; do
  if [ -d "$folder" ]; then
    SEEDS+=("$folder")
  fi
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:suppressions=$PWD/tests/fuzz/asan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$BUILD_DIR/bin/fuzz_$TARGET" -max_total_time="$DURATION" -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix="$BUILD_DIR/findings/$TARGET/" "$@" "$BUILD_DIR/corpus/$TARGET" "${SEEDS[@]}"
