#!/usr/bin/env bash
# Runs a window test program in an X server of its own (Xvfb through xvfb-run -a), so window
# tests pass on a machine without a display and never share the pointer or the keyboard focus
# with another test. Listing the tests (CTest's discovery) starts no server.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# Under LeakSanitizer, what GTK and its libraries keep until exit is not ours to free (the file
# names only the toolkit's libraries); programs built without the sanitizers ignore this.
export LSAN_OPTIONS="suppressions=$here/lsan-toolkit.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# No accessibility bus in a virtual server: GTK need not look for one.
export NO_AT_BRIDGE=1
for arg in "$@"; do
  if [ "$arg" = "--gtest_list_tests" ]; then exec "$@"; fi
done
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
