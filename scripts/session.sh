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

if [[ "$module" == twqz_ovcore ]]; then
  run FlexDxGetBrightness 20000001 RK111
  run FlexDxGetContrast 20000001 RK111
  # Fill display 1 with white and measure it with the reference colorimeter
  # that sits on it (sensor handle 1 in a fresh world).
  echo "-- simctl background 1 1 1 1"
  "$bin/simctl" background 1 1 1 1
  run -r ReturnFlexMDOpen FlexMDOpenWithIndividualID 1
  run -r ReturnFlexMDMeasureXYZ FlexMDMeasureXYZ 1
  # Calibrate the RK122 on display 2 to 6500 K, 120 cd/m2 and gamma 2.2 with the same colorimeter,
  # in virtual time so the settle waits pass at once; then measure its white afresh.
  echo "-- simctl clock scale 0; simctl place SIM000001 2 -1 -1"
  "$bin/simctl" clock scale 0
  "$bin/simctl" place SIM000001 2 -1 -1
  curve=$(awk 'BEGIN { for (i = 0; i < 256; i++) printf " d:%.6f:6", (i / 255) ^ 2.2 }')
  request="s:1 d:0.5:6 s:10000001 s:RK122 i:2 d:120:6 d:0.3127:6 d:0.3290:6 i:0"
  for _ in r g b; do request="$request i:0 i:256$curve"; done
  request="$request b:0 i:3 i:1 d:0:6 d:0:6 d:0:6 d:0:6 d:0:6 d:0:6 h:0"
  request="$request $(printf 'i:0 %.0s' $(seq 18)) i:1 i:0 i:0 b:0 i:0 i:0 s:1920x0 i:0"
  echo "-- flexclient -b -r FlexTWCalibrationComplete FlexTWDoCalibration (sensor 1, 10000001 RK122, 120 cd/m2, x 0.3127 y 0.3290, gamma 2.2)"
  # Completion: result, XYZ of the calibrated red, green, blue, white and black, brightness and contrast steps.
  # shellcheck disable=SC2086
  "$client" -m "$module" -b -r FlexTWCalibrationComplete -t 120000 \
    -d "i$(printf ',d%.0s' $(seq 15)),i,i" FlexTWDoCalibration $request > "$work/calibration.log"
  echo "   $(grep -c FlexTWCalibrationProgress "$work/calibration.log") progress messages"
  grep -E '^< bytes FlexTWCalibrationComplete' "$work/calibration.log" | sed -E 's/ \[.*//'
  run -b -n -t 500 FlexTWCalibrationEnd
  "$bin/simctl" background 2 1 1 1
  run -r ReturnFlexMDMeasureXYZ FlexMDMeasureXYZ 1
  "$bin/simctl" clock scale 1
  run -n -t 300 FlexMDClose 1
  # A device subscriber that listens while the world's sensor is unplugged and
  # plugged again, and a system subscriber that hears a session switch.
  echo "-- flexclient -n -t 3000 FlexRegisterDeviceNotification (while simctl unplugs and plugs SIM000001)"
  "$client" -m "$module" -n -t 3000 FlexRegisterDeviceNotification > "$work/devices.log" 2>&1 &
  subscriber=$!
  "$client" -m "$module" -n -t 2000 FlexRegisterSystemNotification > "$work/system.log" 2>&1 &
  system_subscriber=$!
  sleep 1
  "$bin/simctl" unplug SIM000001
  sleep 0.5
  "$bin/simctl" plug SIM000001
  if [[ -x "$bin/twqzpost" ]]; then
    "$bin/twqzpost" workspace SessionDidResignActive
    "$bin/twqzpost" workspace SessionDidBecomeActive
  fi
  wait "$subscriber" || true
  wait "$system_subscriber" || true
  # The capability items of "AddedMonitor" are long; the first values say enough.
  cut -c1-160 "$work/devices.log"
  echo "-- flexclient -n -t 2000 FlexRegisterSystemNotification (while twqzpost switches the session)"
  cat "$work/system.log"
fi

echo "== stopping the server"
kill -TERM "$server_pid"
wait "$server_pid"
server_pid=""
[[ ! -e "$port_file" ]] && echo "== port file removed; session done"
