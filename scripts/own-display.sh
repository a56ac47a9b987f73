#!/usr/bin/env bash
# Runs a test program on a virtual X server of its own, so that its windows
# (and the shells it starts) never lie under another test's, whose pictures
# and clicks they would spoil when tests run side by side. Without a display
# (DISPLAY unset) the program runs as it is and its window tests skip.
set -u
if [ -z "${DISPLAY:-}" ] || ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/own-display.XXXXXX")
mkfifo "$dir/number"
# Xvfb picks a free display itself and writes its number once it listens.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$dir/number" >/dev/null 2>&1 &
server=$!
number=""
read -r number <"$dir/number" || true
rm -rf "$dir"
if [ -z "$number" ]; then
  echo "own-display: no X server of its own; the shared display is used" >&2
  wait "$server" 2>/dev/null
  exec "$@"
fi
stop() { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }
DISPLAY=":$number" "$@" &
program=$!
trap 'kill "$program" 2>/dev/null; wait "$program" 2>/dev/null; stop; exit 143' TERM INT
wait "$program"
status=$?
stop
exit "$status"
