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

start_site
fresh_home
shoot 1 "$docs/window.png"
shoot 2 "$docs/window@2x.png"
