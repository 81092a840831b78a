#!/usr/bin/env bash
# Closing the window while the workers fetch the start-up album, or the album a click showed,
# must end the program at once (within a second) with exit status 0, every time. The demo site
# serves pictures slowly so that downloads are always in flight.
# Usage: close_during_downloads.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$1
runs=${2:-20}
source "$(dirname "$0")/lib.sh"

start_xvfb
start_site --slow-pictures
fresh_home

for run in $(seq 1 "$runs"); do
  : >"$work/site.log"
  start_app "${site_options[@]}"
  wait_for "grep -q '^pictures ' '$work/site.log'" 30 || fail "run $run: no download started"
  find_window
  # On odd runs a click on "下一页" stops the start-up album's downloads and starts the next
  # album's.
  if [ $((run % 2)) -eq 1 ]; then click_next; fi
  "$build/tools/close-window" "$window"
  if ! wait_for "! kill -0 $app 2>/dev/null" 1; then
    # Show where the program is stuck.
    command -v gdb >/dev/null && gdb -p "$app" -batch -ex 'thread apply all bt 30' 2>/dev/null | grep '^#'
    fail "run $run: still running a second after closing"
  fi
  status=0
  wait "$app" || status=$?
  app=
  [ "$status" -eq 0 ] || fail "run $run: exit status $status"
done
echo "close during downloads: $runs passed, 0 failed"
