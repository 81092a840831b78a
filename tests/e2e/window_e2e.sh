#!/usr/bin/env bash
# End to end in a real X server: the demo site and the program under Xvfb. Waits for the 17
# pictures of the first album, clicks one and compares the saved file with the bytes the picture
# server sends, clicks "下一页" and waits for the next album's page to be asked for, closes the
# window with Ctrl+Q and checks the exit status.
# Usage: window_e2e.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/lib.sh"

start_xvfb
start_site
fresh_home
QT_QPA_PLATFORM=xcb "$build/app/gallery-browser" >"$work/app.log" 2>&1 &
app=$!

# The start-up album: 17 pictures, sources 2 … 18 of album 10001.
wait_for "[ \$(grep -c '^pictures /10001-' '$work/site.log') -ge 17 ]" 30 || fail "pictures not fetched"
sleep 1
find_window

# Press on 图片框2 (at 8, 8; 176 × 144): its picture is saved to the desktop folder.
xdotool mousemove --window "$window" 96 80 click 1
wait_for "ls '$HOME/Desktop/'*.jpg >/dev/null 2>&1" 10 || fail "nothing saved"
saved=$(ls "$HOME/Desktop/"*.jpg)
python3 -c "import urllib.request,sys; sys.stdout.buffer.write(urllib.request.urlopen('http://127.0.0.1:8766/10001-2.jpg').read())" >"$work/served.jpg"
cmp "$saved" "$work/served.jpg" || fail "saved file differs from the served picture"

# "下一页" (按钮2 at 776, 512; 96 × 40): the next album of the list is shown.
xdotool mousemove --window "$window" 824 532 click 1
wait_for "grep -q '^site /gexing/10002.html' '$work/site.log'" 15 || fail "next album not asked for"
wait_for "[ \$(grep -c '^pictures /10002-' '$work/site.log') -ge 17 ]" 30 || fail "next pictures"

quit_and_expect_success
echo "end-to-end: 2 passed, 0 failed"
