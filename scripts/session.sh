#!/usr/bin/env bash
# session.sh <build dir>: the main job's scripted session.
set -euo pipefail
bin="$1/bin"
if [[ -x "$bin/flex_loopback_demo" ]]; then
  exec "$bin/flex_loopback_demo"
fi
echo "nothing to run yet: $bin/flex_loopback_demo was not built" >&2
exit 1
