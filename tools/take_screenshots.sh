#!/usr/bin/env bash
# Takes the README's screenshot of the window showing the demo site's first album, under Xvfb.
# Usage: tools/take_screenshots.sh BUILD_DIR OUTPUT.png
set -euo pipefail
build=$1
out=$2
work=$(mktemp -d)
display=":$((300 + RANDOM % 100))"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1040x760x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display HOME="$work"
sleep 1
"$build/tools/gallery-demo-site" --log >"$work/site.log" &
pids+=($!)
sleep 0.5
QT_QPA_PLATFORM=xcb "$build/app/gallery-browser" &
pids+=($!)
for _ in $(seq 1 100); do
  [ "$(grep -c '^pictures /10001-' "$work/site.log")" -ge 17 ] && break
  sleep 0.1
done
sleep 1
"$build/tools/grab-screen" "$out" 50 50 938 646
echo "saved $out"
