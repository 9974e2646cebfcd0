#!/usr/bin/env bash
# Runs a window test program in an X server of its own (Xvfb through xvfb-run -a), so window
# tests pass on a machine without a display and never share the pointer or the keyboard focus
# with another test. Listing the tests (CTest's discovery) starts no server.
set -euo pipefail
for arg in "$@"; do
  if [ "$arg" = "--gtest_list_tests" ]; then exec "$@"; fi
done
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
