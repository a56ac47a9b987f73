#!/usr/bin/env bash
# Builds the plug-ins, the stand-in host and the stand-in peers (optimised)
# and runs the main job on this machine: the stand-in editorial server with a
# demo user, the stand-in desktop client serving that user's session, and
# the host shell with both plug-ins, which logs the user in and serves until
# it is stopped (Ctrl-C shuts it down in order; the peers are stopped after
# it). With a display (DISPLAY set) the shell opens its window on the demo
# page; without one it runs headless. Once the shell's mini server answers, the stand-in desktop client
# drives it as the editorial system's desktop client does (the requests in
# DEMO_REQUESTS below) and prints each answer. Installs missing Debian
# packages first.
#
# Everything runs in a home folder of its own (ARDO_RUN_HOME, by default
# <build folder>/run-home): the shell's configuration points at the peers
# there, and the logs are written there; the user's own home is not touched.
# The peers listen on free loopback ports unless ARDO_SERVER_PORT and
# ARDO_DESKTOP_PORT name them; ARDO_MINI_PORT sets the plug-ins' own local
# port ("HOST.LocalPort1", 10357 by default). Arguments are passed on to the
# shell.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
source scripts/build-env.sh

BUILD_DIR=${ARDO_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDO_SANITIZE=OFF -DARDO_BUILD_TESTS=ON
cmake --build "$BUILD_DIR" -j "${ARDO_JOBS:-$(nproc)}" \
  --target ardo-host ArdoModel ArdoUI ardo_catalogues editorial-server desktop-client

BIN=$(cd "$BUILD_DIR/bin" && pwd)
RUN_HOME=${ARDO_RUN_HOME:-$(cd "$BUILD_DIR" && pwd)/run-home}
mkdir -p "$RUN_HOME/peers"
RUN_HOME=$(cd "$RUN_HOME" && pwd)

DEMO_USER_ID=1001
DEMO_USER=demo

PEER_PIDS=()
stop_peers() {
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
  echo "Logs: $RUN_HOME/ArdoLogs (plug-ins), $RUN_HOME/peers (stand-in server and desktop client)"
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

start_peer "$RUN_HOME/peers/editorial-server.log" "$BIN/editorial-server" \
  --port "${ARDO_SERVER_PORT:-0}" --uploads "$RUN_HOME/peers" \
  --user "$DEMO_USER_ID:$DEMO_USER:demo:Demo User" --grant "$DEMO_USER_ID:1,2,3,52"
SERVER_PORT=$PORT
start_peer "$RUN_HOME/peers/desktop-client.log" "$BIN/desktop-client" \
  --port "${ARDO_DESKTOP_PORT:-0}" --user-id "$DEMO_USER_ID" --user "$DEMO_USER"
DESKTOP_PORT=$PORT
MINI_PORT=${ARDO_MINI_PORT:-10357}

# What the desktop client asks of the running client: whether it is ready,
# the front document, a page checked out and checked in, a book of it and the
# end of the session.
DEMO_REQUESTS=(
  "ready"
  "info"
  "checkout pages=1 layout content"
  "checkin page=1 layout content"
  "book \"Demo book\" 1:1"
  "close-session"
)

# The shell's client configuration, rewritten at each run (the plug-ins add
# the keys they miss).
{
  echo "[HOST]"
  echo "Host=127.0.0.1"
  echo "Port=$SERVER_PORT"
  echo "LocalPort2=$DESKTOP_PORT"
  echo "LocalPort1=$MINI_PORT"
} > "$RUN_HOME/ArdoClient.cfg"
chmod 600 "$RUN_HOME/ArdoClient.cfg"

echo "Stand-in editorial server on 127.0.0.1:$SERVER_PORT, desktop client on 127.0.0.1:$DESKTOP_PORT (user $DEMO_USER)"
echo "Logs: $RUN_HOME/ArdoLogs (plug-ins), $RUN_HOME/peers (stand-in server and desktop client)"
# The desktop client's requests go once the shell's mini server answers.
SENDS=()
for request in "${DEMO_REQUESTS[@]}"; do
  SENDS+=(--send "$request")
done
"$BIN/desktop-client" --port 0 --user-id "$DEMO_USER_ID" --user "$DEMO_USER" --mini-port "$MINI_PORT" \
  --wait-ready 120 "${SENDS[@]}" --stdin < /dev/null \
  | sed -u -e 's/^/desktop client: /' &
echo "The desktop client sends its requests to 127.0.0.1:$MINI_PORT once the client is ready; Ctrl-C ends the run."
# With a display the shell opens its window on the demo page (closing the
# window or Quit ends the run); without one it serves headless.
# ARDO_HEADLESS=1 keeps it headless even with a display.
SHELL_MODE=(--new "Demo page" --serve)
if [ -n "${DISPLAY:-}" ] && [ "${ARDO_HEADLESS:-0}" != 1 ]; then
  SHELL_MODE=(--demo --windowed)
  echo "Opening the window on display $DISPLAY (ARDO_HEADLESS=1 to run without it)."
fi
# Ctrl-C reaches the shell, which shuts down in order; then the peers stop.
trap ':' INT TERM
status=0
HOME="$RUN_HOME" "$BIN/ardo-host" "${SHELL_MODE[@]}" "$@" || status=$?
exit "$status"
