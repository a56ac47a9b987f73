#!/usr/bin/env bash
# Builds the plug-ins, the stand-in host and the stand-in peers (optimised)
# and runs the main job on this machine: a demo publication made by the
# stand-in host, the stand-in editorial server with it in its store and two
# users ("demo" and "reader"; its preferences name the stand-in formula image
# service, started too), a stand-in desktop client serving each user's
# session, and a host shell with both plug-ins for each user, which logs its
# user in. Then the round trip runs by itself, one line per step: the demo
# user's client checks a page out (downloaded, saved in the repository,
# opened in the shell), the page is edited through the shell's script
# requests, checked in (synchronisation, uploads, PDFs, version 2 in the
# store), and the reader's client checks it out and shows the edit. The
# demo user's shell serves in the foreground until it is stopped (Ctrl-C
# shuts it down in order; the reader's shell and the peers are stopped after
# it). With a display (DISPLAY set) the demo user's shell opens its window,
# which shows the page once it is checked out; without one it runs
# headless. Installs missing Debian packages first.
#
# Everything runs in a home folder of its own (ARDO_RUN_HOME, by default
# <build folder>/run-home), made afresh at each run: the demo publication
# ("demo"), the server's store ("server-store"), the demo user's shell
# configuration, repository and logs, the reader's ("reader"); the user's
# own home is not touched. The peers listen on free loopback ports unless
# ARDO_SERVER_PORT and ARDO_DESKTOP_PORT name them; ARDO_MINI_PORT sets the
# demo user's plug-ins' own local port ("HOST.LocalPort1", 10357 by
# default), ARDO_READER_MINI_PORT the reader's (10359). Arguments are passed
# on to the demo user's shell.
#
# --big (the first argument): the same round trip with a big page. The demo
# page document also holds four images of about 200 MB in all
# (ARDO_BIG_MEGABYTES sets the size), and the round trip prints, after the
# check-out's and the check-in's own lines, the time of each, the memory of
# the demo user's shell during it (its resident set before, its peak), and
# the time and peak memory of a bare gSOAP download or upload of the same
# bytes. ARDO_BUILD_TYPE sets the build type (RelWithDebInfo by default;
# Release for a build-bench folder of the benchmarks).
#
# --tour DIR (the first arguments): after the round trip, the demo tour
# (demo-tour) walks through what the README describes in the demo user's
# window, as input lines a person could type, one step after the other:
# each writes its picture DIR/NN-STEP.png and prints a line of what it
# checked; a step that is refused or shows nothing stops the tour with its
# name, and the run ends with status 1 (0 when every step passed). Without a
# display it runs under a virtual X server of its own. --skip-pending
# (after DIR) leaves out the steps the tour names as pending; --step NAME
# (after it, repeatable) runs only those steps.
#
# ARDO_SKIP_BUILD=1 runs what ARDO_BUILD_DIR holds without building (the
# test command's tour runs on its own build); ARDO_MINI_PORT=0 and
# ARDO_READER_MINI_PORT=0 take free ports.
set -euo pipefail
cd "$(dirname "$0")/.."

BIG=0
TOUR_DIR=
TOUR_OPTIONS=()
if [ "${1:-}" = --big ]; then
  BIG=1
  shift
elif [ "${1:-}" = --tour ]; then
  if [ -z "${2:-}" ]; then
    echo "usage: scripts/run.sh --tour DIR [--skip-pending] [--step NAME]..." >&2
    exit 2
  fi
  mkdir -p "$2"
  TOUR_DIR=$(cd "$2" && pwd)
  shift 2
  if [ "${1:-}" = --skip-pending ]; then
    TOUR_OPTIONS=(--skip-pending)
    shift
  fi
  while [ "${1:-}" = --step ] && [ -n "${2:-}" ]; do
    TOUR_OPTIONS+=(--step "$2")
    shift 2
  done
  # The tour needs windows: a virtual X server of its own without a display.
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" --tour "$TOUR_DIR" "${TOUR_OPTIONS[@]}" "$@"
  fi
fi

BUILD_DIR=${ARDO_BUILD_DIR:-build}
if [ "${ARDO_SKIP_BUILD:-0}" != 1 ]; then
  bash scripts/deps.sh
  source scripts/build-env.sh
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${ARDO_BUILD_TYPE:-RelWithDebInfo}" -DARDO_SANITIZE=OFF \
    -DARDO_BUILD_TESTS=ON
  cmake --build "$BUILD_DIR" -j "${ARDO_JOBS:-$(nproc)}" \
    --target ardo-host ArdoModel ArdoUI ardo_catalogues editorial-server desktop-client formula-service demo-publication \
    demo-round-trip demo-tour dam-recording-editor
fi

BIN=$(cd "$BUILD_DIR/bin" && pwd)
RUN_HOME=${ARDO_RUN_HOME:-$(cd "$BUILD_DIR" && pwd)/run-home}
mkdir -p "$RUN_HOME"
RUN_HOME=$(cd "$RUN_HOME" && pwd)
# What an earlier run left: the demo starts from its first version.
rm -rf "$RUN_HOME/demo" "$RUN_HOME/server-store" "$RUN_HOME/peers" "$RUN_HOME/Ardo-LOCAL" "$RUN_HOME/reader" \
  "$RUN_HOME/shell-requests" "$RUN_HOME/shell-answers" "$RUN_HOME/shell.pid" "$RUN_HOME/shell-input" \
  "$RUN_HOME/shell.log" "$RUN_HOME/run.txt" "$RUN_HOME/editor-record"
mkdir -p "$RUN_HOME/peers" "$RUN_HOME/reader"

DEMO_USER_ID=1001
DEMO_USER=demo
READER_ID=1002
READER=reader
READER_HOME=$RUN_HOME/reader

PEER_PIDS=()
READER_PID=
ROUND_TRIP_PID=
stop_peers() {
  if [ -n "$ROUND_TRIP_PID" ]; then
    kill -TERM "$ROUND_TRIP_PID" 2>/dev/null || true
    wait "$ROUND_TRIP_PID" 2>/dev/null || true
    ROUND_TRIP_PID=
  fi
  # The reader's shell first: it logs out from the server.
  if [ -n "$READER_PID" ]; then
    kill -TERM "$READER_PID" 2>/dev/null || true
    wait "$READER_PID" 2>/dev/null || true
    READER_PID=
  fi
  for pid in "${PEER_PIDS[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${PEER_PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  PEER_PIDS=()
}
finish() {
  stop_peers
  echo "Logs: $RUN_HOME/ArdoLogs (plug-ins), $RUN_HOME/peers (stand-in server and desktop clients), $READER_HOME/shell.log (the reader's shell)"
}
trap finish EXIT
trap 'exit 130' INT TERM

# Starts a peer in the background, in a session of its own so that Ctrl-C
# reaches only the shell (which still logs out); PORT is the port it reports.
start_peer() {
  local log=$1
  shift
  setsid "$@" > "$log" 2>&1 < /dev/null &
  local pid=$!
  PEER_PIDS+=("$pid")
  PORT=
  for _ in $(seq 1 100); do
    PORT=$(grep -m1 -o 'listening on http://127\.0\.0\.1:[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    if [ -n "$PORT" ]; then
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  echo "could not start: $*" >&2
  cat "$log" >&2
  exit 1
}

# The demo publication, made by the stand-in host.
DEMO_OPTIONS=()
if [ "$BIG" = 1 ]; then
  DEMO_OPTIONS=(--image-megabytes "${ARDO_BIG_MEGABYTES:-200}")
fi
HOME="$RUN_HOME" "$BIN/demo-publication" "$RUN_HOME/demo" "${DEMO_OPTIONS[@]}" | sed -u -e 's/^/demo: /'

# The formula image service the server names in its preferences (23): the
# picture of a formula whose OK the math-formula panel sends.
start_peer "$RUN_HOME/peers/formula-service.log" "$BIN/formula-service"
FORMULA_SERVICE="http://127.0.0.1:$PORT/formula?source="

# The server: the publication in its store (every checked-in version kept in
# server-store/documents/ID/vN), the two users, page PDFs with a check-in
# (preference 3). The users' privileges are those of the README's
# walk-throughs (see "Privileges" there); in the publication's workflow
# (context 1) the demo user also makes new entities of selected frames (52)
# and moves pages and entities on to their next stages (104, 1100).
DEMO_PRIVILEGES=1,2,3,10,13,50,52,57,620,1007,1050,1051,1052,1055,1084,1085,1087,1088,1089,1090,1091,1092,1093,1095,1114
READER_PRIVILEGES=1,2,3,10,13,52,1084,1087,1114
start_peer "$RUN_HOME/peers/editorial-server.log" "$BIN/editorial-server" \
  --port "${ARDO_SERVER_PORT:-0}" --uploads "$RUN_HOME/peers" \
  --store "$RUN_HOME/demo" --store-work "$RUN_HOME/server-store" --preference 3=true \
  --preference "23=$FORMULA_SERVICE" \
  --user "$DEMO_USER_ID:$DEMO_USER:demo:Demo User" --grant "$DEMO_USER_ID:$DEMO_PRIVILEGES" \
  --grant "$DEMO_USER_ID:52,104,1100:1" \
  --user "$READER_ID:$READER:reader:Second User" --grant "$READER_ID:$READER_PRIVILEGES"
SERVER_PORT=$PORT
start_peer "$RUN_HOME/peers/desktop-client.log" "$BIN/desktop-client" \
  --port "${ARDO_DESKTOP_PORT:-0}" --user-id "$DEMO_USER_ID" --user "$DEMO_USER"
DESKTOP_PORT=$PORT
start_peer "$RUN_HOME/peers/desktop-client-reader.log" "$BIN/desktop-client" \
  --port 0 --user-id "$READER_ID" --user "$READER" --session 2
READER_DESKTOP_PORT=$PORT
MINI_PORT=${ARDO_MINI_PORT:-10357}
READER_MINI_PORT=${ARDO_READER_MINI_PORT:-10359}
if [ "$MINI_PORT" = 0 ]; then
  MINI_PORT=$("$BIN/demo-tour" --free-port)
fi
if [ "$READER_MINI_PORT" = 0 ]; then
  READER_MINI_PORT=$("$BIN/demo-tour" --free-port)
fi

# Each shell's client configuration, rewritten at each run (the plug-ins add
# the keys they miss).
write_config() {
  {
    echo "[HOST]"
    echo "Host=127.0.0.1"
    echo "Port=$SERVER_PORT"
    echo "LocalPort2=$2"
    echo "LocalPort1=$3"
  } > "$1/ArdoClient.cfg"
  chmod 600 "$1/ArdoClient.cfg"
}
write_config "$RUN_HOME" "$DESKTOP_PORT" "$MINI_PORT"
write_config "$READER_HOME" "$READER_DESKTOP_PORT" "$READER_MINI_PORT"
if [ -n "$TOUR_DIR" ]; then
  # The links the shell opens (Check In > Revision and Open Export) go to a
  # program that writes them down instead of a browser (UrlOpener=, in the
  # [HOST] section).
  rm -f "$RUN_HOME/opened-links"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s/opened-links"\n' "$RUN_HOME" > "$RUN_HOME/link-opener"
  chmod 700 "$RUN_HOME/link-opener"
  echo "UrlOpener=$RUN_HOME/link-opener" >> "$RUN_HOME/ArdoClient.cfg"
  # The tour's "Check out and edit" opens a PNG picture in a stand-in editor
  # that writes down the path it was started with (editor-record).
  printf '[png]\nDefaultApp=%s\n' "$BIN/dam-recording-editor" >> "$RUN_HOME/ArdoClient.cfg"
fi

echo "Stand-in editorial server on 127.0.0.1:$SERVER_PORT; desktop clients on 127.0.0.1:$DESKTOP_PORT" \
  "(user $DEMO_USER) and 127.0.0.1:$READER_DESKTOP_PORT (user $READER)"
echo "Logs: $RUN_HOME/ArdoLogs (plug-ins), $RUN_HOME/peers (stand-in server and desktop clients)," \
  "$READER_HOME/shell.log (the reader's shell)"

# The reader's shell, in the background (its own session, so that Ctrl-C
# reaches only the demo user's shell; it is stopped after it).
HOME="$READER_HOME" setsid "$BIN/ardo-host" --serve --requests "$READER_HOME/shell-requests" \
  --answers "$READER_HOME/shell-answers" > "$READER_HOME/shell.log" 2>&1 < /dev/null &
READER_PID=$!

# The round trip, once both clients answer; with --big, measured (the demo
# user's shell writes its process id to shell.pid as it starts).
ROUND_TRIP_OPTIONS=()
if [ "$BIG" = 1 ]; then
  ROUND_TRIP_OPTIONS=(--measure "http://127.0.0.1:$SERVER_PORT" --first-pid-file "$RUN_HOME/shell.pid" --wait 900)
fi
round_trip() {
  "$BIN/demo-round-trip" --publication "$RUN_HOME/demo" --store "$RUN_HOME/server-store" \
    --first "$DEMO_USER:$MINI_PORT:$RUN_HOME" --second "$READER:$READER_MINI_PORT:$READER_HOME" \
    "${ROUND_TRIP_OPTIONS[@]}" < /dev/null > >(sed -u -e 's/^/demo: /')
}

if [ -n "$TOUR_DIR" ]; then
  # The tour: the demo user's shell in its window, driven through its input
  # FIFO, its output in shell.log; the round trip first, then the tour's
  # steps; the shell quits at the end.
  mkfifo "$RUN_HOME/shell-input"
  exec 7<> "$RUN_HOME/shell-input"
  (
    echo "$BASHPID" > "$RUN_HOME/shell.pid"
    # Its working folder is its home, as for a program started from the
    # desktop (a file chooser that starts there shows the run's files).
    cd "$RUN_HOME"
    HOME="$RUN_HOME" ARDO_EDITOR_RECORD="$RUN_HOME/editor-record" exec "$BIN/ardo-host" --windowed \
      --input "$RUN_HOME/shell-input" \
      --requests "$RUN_HOME/shell-requests" --answers "$RUN_HOME/shell-answers" "$@" > "$RUN_HOME/shell.log" 2>&1
  ) &
  SHELL_PID=$!
  {
    echo "server-port=$SERVER_PORT"
    echo "mini-port=$MINI_PORT"
    echo "reader-mini-port=$READER_MINI_PORT"
    echo "reader-home=$READER_HOME"
    echo "bin=$BIN"
  } > "$RUN_HOME/run.txt"
  status=0
  if ! round_trip; then
    echo "tour: stopped at step round-trip: the round trip failed (see $RUN_HOME/shell.log)"
    status=1
  else
    "$BIN/demo-tour" --home "$RUN_HOME" --out "$TOUR_DIR" "${TOUR_OPTIONS[@]}" || status=$?
  fi
  echo quit >&7
  # The shell quits in order; one that does not within a minute is stopped.
  for _ in $(seq 1 600); do
    kill -0 "$SHELL_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$SHELL_PID" 2>/dev/null || true
  wait "$SHELL_PID" 2>/dev/null || true
  exec 7>&-
  exit "$status"
fi

round_trip &
ROUND_TRIP_PID=$!
echo "The round trip starts once both clients are ready; Ctrl-C ends the run."
# Ctrl-C reaches the shell, which shuts down in order; then the reader's
# shell and the peers stop.
# With a display the shell opens its window (the checked-out page shows in
# it; closing the window or Quit ends the run); without one it serves
# headless. ARDO_HEADLESS=1 keeps it headless even with a display.
SHELL_MODE=(--serve)
if [ -n "${DISPLAY:-}" ] && [ "${ARDO_HEADLESS:-0}" != 1 ]; then
  SHELL_MODE=(--windowed)
  echo "Opening the window on display $DISPLAY (ARDO_HEADLESS=1 to run without it)."
fi
trap ':' INT TERM
status=0
(
  echo "$BASHPID" > "$RUN_HOME/shell.pid"
  HOME="$RUN_HOME" exec "$BIN/ardo-host" "${SHELL_MODE[@]}" --requests "$RUN_HOME/shell-requests" \
    --answers "$RUN_HOME/shell-answers" "$@"
) || status=$?
exit "$status"
