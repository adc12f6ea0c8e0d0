#!/usr/bin/env bash
# session.sh <build dir>: the main job's scripted session. Starts the server in
# a private home and simulated world, drives it with the Flex client and stops
# it cleanly.
set -euo pipefail
bin="$1/bin"
server="$bin/twqz_ovcore"
module=twqz_ovcore
if [[ ! -x "$server" ]]; then
  server="$bin/flexserver"
  module=flexserver
fi
client="$bin/flexclient"

work=$(mktemp -d "${TMPDIR:-/tmp}/twqz-session-XXXXXX")
export TWQZ_HOME="$work/home" TWQZ_SIM_DIR="$work/sim" TWQZ_SHARED_DIR="$work/shared"
export TWQZ_COMMON_DATA_DIR="$work/common"
mkdir -p "$TWQZ_HOME"
server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid"
    wait "$server_pid" || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== starting $(basename "$server") in $work"
"$server" -p 47100 > "$work/server.log" 2>&1 &
server_pid=$!
port_file="$TWQZ_HOME/.org.twqz.$module"
for _ in $(seq 100); do
  [[ -s "$port_file" ]] && break
  sleep 0.05
done
[[ -s "$port_file" ]] || { echo "server did not publish its port" >&2; cat "$work/server.log" >&2; exit 1; }
echo "== server published port $(cat "$port_file")"

run() { echo "-- flexclient $*"; "$client" -m "$module" "$@"; }
run Version
run -b -d s,i FlexEcho s:hello i:42
run -b -d i,s FlexEchoDelay i:200 s:after-a-delay
if [[ -x "$bin/simctl" ]]; then
  echo "-- simctl list"
  "$bin/simctl" list
fi

echo "== stopping the server"
kill -TERM "$server_pid"
wait "$server_pid"
server_pid=""
[[ ! -e "$port_file" ]] && echo "== port file removed; session done"
