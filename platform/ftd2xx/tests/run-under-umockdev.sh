#!/bin/sh
# Runs a test program under the umockdev preload; a sanitizer build lets the preload come first.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
export ASAN_OPTIONS
# The preload takes every path under /dev for the testbed's: private folders on the tmpfs in
# /dev/shm (./test.sh puts them there) go back to /tmp.
case "${TMPDIR:-}" in
/dev/*)
  TMPDIR=/tmp
  export TMPDIR
  ;;
esac
exec umockdev-wrapper "$@"
