#!/usr/bin/env bash
# End to end in a real X server of 1920 × 1080: the window on a screen it would not fit at its
# design size, and a window resized by the user. Each scenario checks that the window lies on the
# screen and that its controls work where they are drawn now: a press on a picture saves it and
# "下一页" steps to the next album.
#   scale2   QT_SCALE_FACTOR=2: 960 × 540 logical pixels, less than the design's 938 × 646 with a
#            frame; the window opens scaled down to fit
#   resized  scale 1, the window then made 1600 × 1000: every control grows with it, and the
#            next start opens it at that size
# Usage: screen_e2e.sh BUILD_DIR SCENARIO
set -euo pipefail
build=$(cd "$1" && pwd)
scenario=$2
source "$(dirname "$0")/lib.sh"

# The window's place and size on the screen, in screen pixels: sets X, Y, WIDTH and HEIGHT.
window_geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }

# Design point $1,$2 of the window (scale 1) where the window draws it now: the design scaled by
# min(width / 938, height / 646) and centred, in screen pixels. Sets at_x, at_y (window-relative).
at_design() {
  window_geometry
  read -r at_x at_y < <(awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$1" -v y="$2" 'BEGIN {
    s = w / 938; if (h / 646 < s) s = h / 646
    printf "%d %d\n", (w - 938 * s) / 2 + x * s, (h - 646 * s) / 2 + y * s }')
}

# Presses box $1 at its centre and waits for the one picture it saves.
press_scaled_box() {
  local before
  box_rect "$1"
  before=$(saved_pictures | wc -l)
  at_design $((box_x + box_w / 2)) $((box_y + box_h / 2))
  xdotool mousemove --window "$window" "$at_x" "$at_y" click 1
  wait_for "[ \$(saved_pictures | wc -l) -gt $before ]" 20 || fail "box $1: nothing saved"
}

click_scaled_next() {
  at_design 824 532
  xdotool mousemove --window "$window" "$at_x" "$at_y" click 1
}

start_xvfb 1920x1080x24
start_site
fresh_home
case $scenario in
scale2)
  QT_SCALE_FACTOR=2 start_app
  find_window
  ;;
resized)
  start_app
  find_window
  xdotool windowsize "$window" 1600 1000
  wait_for 'window_geometry; [ "$WIDTH" -eq 1600 ] && [ "$HEIGHT" -eq 1000 ]' 10 ||
    fail "window not resized: ${WIDTH}x$HEIGHT"
  ;;
*) fail "unknown scenario $scenario" ;;
esac
wait_for_album 10001 60

window_geometry
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1920 ] && [ $((Y + HEIGHT)) -le 1080 ] ||
  fail "window at $X,$Y ${WIDTH}x$HEIGHT is not all on the 1920x1080 screen"
if [ "$scenario" = scale2 ]; then
  [ "$WIDTH" -lt 1876 ] || fail "window ${WIDTH}x$HEIGHT not scaled down"
  # A window manager puts its title bar above the window's place: 40 logical pixels are left.
  [ "$Y" -ge 80 ] || fail "window at $X,$Y leaves no room for a title bar above it"
fi

# 图片框7 (second row, first column) saves album 10001's picture for box 7, byte for byte.
press_scaled_box 7
python3 -c "import urllib.request,sys; sys.stdout.buffer.write(urllib.request.urlopen(sys.argv[1]).read())" \
  "${picture_root}10001-7.jpg" >"$work/served.jpg"
cmp "$HOME/Desktop/$(saved_pictures | head -1)" "$work/served.jpg" || fail "saved file differs"

click_scaled_next
wait_for_album 10002 60
quit_and_expect_success

if [ "$scenario" = resized ]; then
  # The next start opens the window as it was left, kept with the program's state.
  [ -s "$HOME/.local/state/gallery-browser/window.conf" ] || fail "the window's place was not kept"
  start_app
  find_window
  wait_for 'window_geometry; [ "$WIDTH" -eq 1600 ] && [ "$HEIGHT" -eq 1000 ]' 10 ||
    fail "window reopened at ${WIDTH}x$HEIGHT, not as it was left"
  quit_and_expect_success
fi
echo "screen $scenario: passed"
