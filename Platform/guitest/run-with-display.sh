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
# LeakSanitizer's own tracer can crash while it stops the threads for the leak check at exit
# ("Tracer caught signal 11"; Mesa's rendering threads winding down make it likely): the test has
# run and passed, but the check never happened. Only then is the program run once more, and the
# second run's result, leak check included, is the test's.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" "$@" >"$log" 2>&1 || status=$?
cat "$log"
if [ "$status" -ne 0 ] && grep -q "Tracer caught signal" "$log" &&
  grep -q "LeakSanitizer has encountered a fatal error" "$log"; then
  echo "run-with-display: LeakSanitizer's tracer failed at exit; running the program once more"
  status=0
  xvfb-run -a -s "-screen 0 1280x1024x24" "$@" || status=$?
fi
exit "$status"
