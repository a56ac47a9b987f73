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
# The numbers stay well above 0: a program that finds no DISPLAY (a shell a
# test starts without windows) falls back to :0, and must find no server
# there. A number another server holds makes Xvfb give up at once; it
# writes the number once it listens, and never resets (the resets when the
# last client left dropped a test's later connections now and then).
number=""
first=$((200 + RANDOM % 600))
for ((n = first; n < first + 100 && n < 1000; n++)); do
  Xvfb ":$n" -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$dir/number" >/dev/null 2>&1 &
  server=$!
  read -r number <"$dir/number" || true
  [ -n "$number" ] && break
  wait "$server" 2>/dev/null
done
rm -rf "$dir"
if [ -z "$number" ]; then
  echo "own-display: no X server of its own; the shared display is used" >&2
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
