#!/usr/bin/env bash
# The big round trip as the test command runs it: scripts/run.sh --big on
# this build (ARDO_SKIP_BUILD, ARDO_BUILD_DIR, ARDO_RUN_HOME and a small
# page, ARDO_BIG_MEGABYTES, come from the test's environment), headless.
# Once the round trip has said its last line, the demo user's shell is
# interrupted as Ctrl-C interrupts it; the run must then end with status 0,
# having printed the round trip's lines and both measurements (the time of
# the check-out and of the check-in, the shell's memory, the bare transfer).
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
: "${ARDO_RUN_HOME:?names the run home folder}"
mkdir -p "$ARDO_RUN_HOME"
LOG=$ARDO_RUN_HOME/../big-round-trip.log

ARDO_HEADLESS=1 bash "$ROOT/scripts/run.sh" --big > "$LOG" 2>&1 < /dev/null &
RUN=$!
# The round trip's last line, or its failure, or the run's end (at most 15
# minutes).
for _ in $(seq 1 4500); do
  if grep -q -e '^demo: checked out by user reader:' -e '^demo: stopped:' "$LOG" || ! kill -0 "$RUN" 2>/dev/null; then
    break
  fi
  sleep 0.2
done
if [ -s "$ARDO_RUN_HOME/shell.pid" ]; then
  kill -INT "$(cat "$ARDO_RUN_HOME/shell.pid")" 2>/dev/null || true
fi
wait "$RUN"
status=$?
cat "$LOG"

failed=0
expect() {
  if ! grep -q -e "$1" "$LOG"; then
    echo "big round trip: the run did not print \"$1\"" >&2
    failed=1
  fi
}
expect '^demo: checked in: version 2 of '
expect '^demo: checked out by user reader: '
expect "^demo:   check-out: [0-9.]* s; the shell's memory [0-9.]* MB before, peak [0-9.]* MB .*; bare download of the same [0-9.]* MB: .*; time ratio [0-9.]*$"
expect "^demo:   check-in: [0-9.]* s; the shell's memory [0-9.]* MB before, peak [0-9.]* MB .*; bare upload of the same [0-9.]* MB: .*; time ratio [0-9.]*$"
if grep -q '^demo: stopped:' "$LOG"; then
  failed=1
fi
if [ "$status" != 0 ]; then
  echo "big round trip: the run ended with status $status" >&2
  failed=1
fi
exit "$failed"
