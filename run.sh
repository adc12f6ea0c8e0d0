#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the core host on the
# simulated world, driven by a short scripted session.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build" -DTWQZ_TESTS=OFF -DTWQZ_BENCH=OFF
exec "$top/scripts/session.sh" "$top/build"
