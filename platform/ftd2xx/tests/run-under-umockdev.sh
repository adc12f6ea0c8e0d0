#!/bin/sh
# Runs a test program under the umockdev preload; a sanitizer build lets the preload come first.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
export ASAN_OPTIONS
exec umockdev-wrapper "$@"
