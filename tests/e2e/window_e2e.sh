#!/usr/bin/env bash
# End to end in a real X server: the demo site and the program under Xvfb, the program finding
# the site through its configuration file. Waits for the 17 pictures of the first album to be
# shown, clicks one and compares the saved file with the bytes the picture server sends, clicks
# "下一页" and waits for the next album to be whole on screen, closes the window with Ctrl+Q and
# checks the exit status.
# Usage: window_e2e.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/lib.sh"

start_xvfb
start_site
fresh_home  # its configuration file names the demo site's ports
start_app

# The start-up album: 17 pictures, sources 2 … 18 of album 10001, asked for and shown.
wait_for "[ \$(grep -c '^pictures /10001-' '$work/site.log') -ge 17 ]" 60 || fail "pictures not fetched"
find_window
wait_for_pictures

# A press on 图片框2: its picture is saved to the desktop folder.
press_box 2
wait_for "ls '$HOME/Desktop/'*.jpg >/dev/null 2>&1" 30 || fail "nothing saved"
saved=$(ls "$HOME/Desktop/"*.jpg)
python3 -c "import urllib.request,sys; sys.stdout.buffer.write(urllib.request.urlopen(sys.argv[1]).read())" \
  "${picture_root}10001-2.jpg" >"$work/served.jpg"
cmp "$saved" "$work/served.jpg" || fail "saved file differs from the served picture"

# "下一页": the next album of the list is shown (it may have been fetched ahead meanwhile).
click_next
wait_for_album 10002 60
[ "$(grep -c '^pictures /10002-' "$work/site.log")" -eq 17 ] || fail "album 10002's pictures"

quit_and_expect_success
echo "end-to-end: 2 passed, 0 failed"
