#!/usr/bin/env bash
# Takes the README's screenshots of the window showing the demo site's first album under Xvfb:
# docs/window.png at scale 1 and docs/window@2x.png at a device pixel ratio of 2.
# Usage: tools/take_screenshots.sh BUILD_DIR DOCS_DIR
set -euo pipefail
build=$1
docs=$2
source "$(dirname "$0")/../tests/e2e/lib.sh"

shoot() {  # scale output
  local scale=$1 out=$2
  local display=":$((500 + RANDOM % 300))"
  Xvfb "$display" -screen 0 "$((1040 * scale))x$((760 * scale))x24" -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  export DISPLAY=$display
  wait_for "xdotool getdisplaygeometry >/dev/null 2>&1" 10 || fail "Xvfb did not start"
  : >"$work/site.log"
  QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb "$build/app/gallery-browser" >"$work/app.log" 2>&1 &
  app=$!
  wait_for "[ \$(grep -c '^pictures /10001-' '$work/site.log') -ge 17 ]" 30 || fail "no pictures"
  sleep 1
  "$build/tools/grab-screen" "$out" $((50 * scale)) $((50 * scale)) $((938 * scale)) $((646 * scale))
  kill "$app" "$xvfb"
  wait "$app" "$xvfb" 2>/dev/null || true
  app=
  echo "saved $out"
}

start_site
fresh_home
shoot 1 "$docs/window.png"
shoot 2 "$docs/window@2x.png"
