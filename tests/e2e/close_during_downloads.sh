#!/usr/bin/env bash
# Closing the window while the start-up worker, index workers and a click's downloads run must
# end the program at once (within a second) with exit status 0, every time. The demo site serves
# pictures slowly so that downloads are always in flight.
# Usage: close_during_downloads.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$1
runs=${2:-20}
work=$(mktemp -d)
display=":$((200 + RANDOM % 100))"
pids=()
app=
cleanup() {
  for pid in "${pids[@]}" ${app:+"$app"}; do kill "$pid" 2>/dev/null || true; done
  # Wait for them, so the demo site's ports are free for whatever runs next.
  for pid in "${pids[@]}" ${app:+"$app"}; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/app.log" 2>/dev/null || true; exit 1; }
wait_for() {
  for _ in $(seq 1 $(($2 * 20))); do
    if eval "$1"; then return 0; fi
    sleep 0.05
  done
  return 1
}

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
wait_for "xdotool getdisplaygeometry >/dev/null 2>&1" 10 || fail "Xvfb did not start"
"$build/tools/gallery-demo-site" --log --slow-pictures >>"$work/site.log" 2>&1 &
pids+=($!)
wait_for "grep -q 'gallery-demo-site: site' '$work/site.log'" 10 || fail "demo site did not start"
export HOME="$work/home"
mkdir -p "$HOME/Desktop"

for run in $(seq 1 "$runs"); do
  : >"$work/site.log"
  QT_QPA_PLATFORM=xcb "$build/app/gallery-browser" >"$work/app.log" 2>&1 &
  app=$!
  wait_for "grep -q '^pictures ' '$work/site.log'" 20 || fail "run $run: no download started"
  wait_for "xdotool search --onlyvisible --name '个性头像浏览' >/dev/null 2>&1" 10 ||
    fail "run $run: no window"
  window=$(xdotool search --onlyvisible --name '个性头像浏览' | head -1)
  # On odd runs a click on "下一页" puts a page download and then picture downloads on the window
  # thread as well.
  if [ $((run % 2)) -eq 1 ]; then xdotool mousemove --window "$window" 824 532 click 1; fi
  "$build/tools/close-window" "$window"
  if ! wait_for "! kill -0 $app 2>/dev/null" 1; then
    # Show where the window thread is stuck.
    command -v gdb >/dev/null && gdb -p "$app" -batch -ex 'thread apply 1 bt 30' 2>/dev/null | grep '^#'
    fail "run $run: still running a second after closing"
  fi
  status=0
  wait "$app" || status=$?
  [ "$status" -eq 0 ] || fail "run $run: exit status $status"
done
echo "close during downloads: $runs passed, 0 failed"
