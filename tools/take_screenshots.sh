#!/usr/bin/env bash
# Takes the README's screenshots of the window showing the demo site's first album under Xvfb:
# docs/window.png at scale 1 and docs/window@2x.png at a device pixel ratio of 2; then, at scale 1,
# the closer look at box 8 (docs/screenshots/closer-look.png) and the menu of box 9 open
# (docs/screenshots/picture-menu.png).
# Usage: tools/take_screenshots.sh BUILD_DIR DOCS_DIR
set -euo pipefail
build=$1
docs=$2
source "$(dirname "$0")/../tests/e2e/lib.sh"

shoot() {  # scale output
  local scale=$1 out=$2
  start_xvfb "$((1040 * scale))x$((760 * scale))x24"
  : >"$work/site.log"
  QT_SCALE_FACTOR=$scale start_app
  wait_for_pictures "$scale"
  "$build/tools/grab-screen" "$out" $((50 * scale)) $((50 * scale)) $((938 * scale)) $((646 * scale))
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=
  echo "saved $out"
}

# The window stays open for the closer look and the menu.
shoot_picture_actions() {  # folder
  local out=$1
  mkdir -p "$out"
  start_xvfb 1040x760x24
  : >"$work/site.log"
  start_app
  find_window
  wait_for_pictures
  box_rect 8  # a middle click opens the closer look
  xdotool mousemove --window "$window" $((box_x + box_w / 2)) $((box_y + box_h / 2)) click 2
  # Shot once the picture decoded for the window has replaced the box's small one.
  sleep 1
  "$build/tools/grab-screen" "$out/closer-look.png" 50 50 938 646
  xdotool key Escape
  box_rect 9  # a right-click opens the menu
  xdotool mousemove --window "$window" $((box_x + box_w / 2)) $((box_y + box_h / 2)) click 3
  sleep 1
  "$build/tools/grab-screen" "$out/picture-menu.png" 50 50 938 646
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=
  echo "saved $out/closer-look.png $out/picture-menu.png"
}

start_site
fresh_home
shoot 1 "$docs/window.png"
shoot 2 "$docs/window@2x.png"
shoot_picture_actions "$docs/screenshots"
