#!/usr/bin/env bash
# Builds the plug-ins, the stand-in host and the stand-in peers (optimised)
# and runs the main job on this machine: a demo publication made by the
# stand-in host, the stand-in editorial server with it in its store and two
# users ("demo" and "reader"), a stand-in desktop client serving each user's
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
set -euo pipefail
cd "$(dirname "$0")/.."

BIG=0
if [ "${1:-}" = --big ]; then
  BIG=1
  shift
fi

bash scripts/deps.sh
source scripts/build-env.sh

BUILD_DIR=${ARDO_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${ARDO_BUILD_TYPE:-RelWithDebInfo}" -DARDO_SANITIZE=OFF \
  -DARDO_BUILD_TESTS=ON
cmake --build "$BUILD_DIR" -j "${ARDO_JOBS:-$(nproc)}" \
  --target ardo-host ArdoModel ArdoUI ardo_catalogues editorial-server desktop-client demo-publication demo-round-trip

BIN=$(cd "$BUILD_DIR/bin" && pwd)
RUN_HOME=${ARDO_RUN_HOME:-$(cd "$BUILD_DIR" && pwd)/run-home}
mkdir -p "$RUN_HOME"
RUN_HOME=$(cd "$RUN_HOME" && pwd)
# What an earlier run left: the demo starts from its first version.
rm -rf "$RUN_HOME/demo" "$RUN_HOME/server-store" "$RUN_HOME/peers" "$RUN_HOME/Ardo-LOCAL" "$RUN_HOME/reader" \
  "$RUN_HOME/shell-requests" "$RUN_HOME/shell-answers" "$RUN_HOME/shell.pid"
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

# The server: the publication in its store (every checked-in version kept in
# server-store/documents/ID/vN), the two users, page PDFs with a check-in
# (preference 3); the demo user also browses, imports, checks in and deletes
# the asset store's pictures (privileges 1114, 1050, 1051, 1052) and, in the
# publication's workflow (context 1), makes new entities of selected frames
# (52) and moves pages and entities on to their next stages when checking
# in from the menu (104, 1100).
start_peer "$RUN_HOME/peers/editorial-server.log" "$BIN/editorial-server" \
  --port "${ARDO_SERVER_PORT:-0}" --uploads "$RUN_HOME/peers" \
  --store "$RUN_HOME/demo" --store-work "$RUN_HOME/server-store" --preference 3=true \
  --user "$DEMO_USER_ID:$DEMO_USER:demo:Demo User" --grant "$DEMO_USER_ID:1,2,3,52,1050,1051,1052,1114" \
  --grant "$DEMO_USER_ID:52,104,1100:1" \
  --user "$READER_ID:$READER:reader:Second User" --grant "$READER_ID:1,2,3,52"
SERVER_PORT=$PORT
start_peer "$RUN_HOME/peers/desktop-client.log" "$BIN/desktop-client" \
  --port "${ARDO_DESKTOP_PORT:-0}" --user-id "$DEMO_USER_ID" --user "$DEMO_USER"
DESKTOP_PORT=$PORT
start_peer "$RUN_HOME/peers/desktop-client-reader.log" "$BIN/desktop-client" \
  --port 0 --user-id "$READER_ID" --user "$READER" --session 2
READER_DESKTOP_PORT=$PORT
MINI_PORT=${ARDO_MINI_PORT:-10357}
READER_MINI_PORT=${ARDO_READER_MINI_PORT:-10359}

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
"$BIN/demo-round-trip" --publication "$RUN_HOME/demo" --store "$RUN_HOME/server-store" \
  --first "$DEMO_USER:$MINI_PORT:$RUN_HOME" --second "$READER:$READER_MINI_PORT:$READER_HOME" \
  "${ROUND_TRIP_OPTIONS[@]}" < /dev/null > >(sed -u -e 's/^/demo: /') &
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
