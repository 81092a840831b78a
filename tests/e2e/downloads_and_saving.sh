#!/usr/bin/env bash
# End to end in a real X server, against a loopback site (slow_site.py) whose pictures can be
# slow and whose list page 2 can fail once. One scenario per run:
#   input     a press on a picture that has arrived and a click on "下一页", made while the
#             album's other pictures are still on their way, both take effect at once: the press
#             saves that picture into a desktop folder that did not exist before, and the next
#             album's page is asked for before the album's last picture is answered
#   quit      Ctrl+Q during downloads (the start-up album's, then those of an album "下一页"
#             showed) ends the program within a second with status 0
#   readonly  a press with a read-only desktop folder writes nothing anywhere and the label
#             shows a message for a while, another than the one for a box without a picture
#   listpage  list page 2 fails once (a dropped connection) at the 24th "下一页" and is asked for
#             again; the 25th, from the last album of list page 1, shows its first album
# Usage: downloads_and_saving.sh BUILD_DIR SCENARIO
set -euo pipefail
build=$(cd "$1" && pwd)
scenario=$2
source "$(dirname "$0")/lib.sh"

before() { python3 -c "import sys; sys.exit(not $1 < $2)"; }
label_shot() { "$build/tools/grab-screen" "$1" 458 562 96 40 || fail "no screenshot"; }
# Whether the label shows what screenshot $1 holds.
label_shows() { label_shot "$work/label-now.png" && cmp -s "$1" "$work/label-now.png"; }

case $scenario in
input)
  start_xvfb
  # Album 1001 stays incomplete, so nothing is fetched ahead and "下一页" fetches album 1002 from
  # scratch; of album 1002 only picture 2 comes at once, the others take 10 s.
  slow=10
  start_slow_site --delay '/1001-4.jpg' "$slow" --delay '/1002-[34].jpg' "$slow"
  start_program
  wait_for "title_is '相册 1001  2/3'" 20 || fail "start-up album not shown: $(window_title)"
  click_next
  wait_for "title_is '相册 1002  1/3'" 20 || fail "picture 1002-2 not shown: $(window_title)"
  press_box 2
  click_next
  wait_for_album 1003 20
  wait_for "saved=\$(ls '$HOME'/Desktop/*.jpg 2>/dev/null | head -1); [ -n \"\$saved\" ]" 20 ||
    fail "the press was lost"
  [ "$(cat "$saved")" = "picture 1002-2" ] || fail "saved $(cat "$saved")"
  # Neither waited for album 1002: the site would have answered its last picture only now.
  answered=$(python3 -c "print($(arrival pictures /1002-4.jpg) + $slow)")
  before "$(arrival site /gexing/1003.html)" "$answered" || fail "the click waited for album 1002"
  mtime=$(python3 -c "import os; print(os.stat('$saved').st_mtime)")
  before "$mtime" "$answered" || fail "the press waited for album 1002"
  quit_and_expect_success
  ;;
quit)
  start_xvfb
  start_slow_site --picture-delay 2
  for run in startup after-a-step; do
    : >"$work/site.log"
    start_program
    wait_for "asked pictures /1001-2.jpg" 20 || fail "$run: no download started"
    if [ "$run" = after-a-step ]; then
      click_next
      wait_for "asked pictures /1002-2.jpg" 20 || fail "$run: album 1002's pictures not asked for"
    fi
    xdotool windowfocus "$window" key ctrl+q
    wait_for "! kill -0 $app 2>/dev/null" 1 || fail "$run: still running a second after Ctrl+Q"
    status=0
    wait "$app" || status=$?
    app=
    [ "$status" -eq 0 ] || fail "$run: exit status $status"
  done
  ;;
readonly)
  # A read-only file system stops root as well. The mount lives in the program's own mount
  # namespace; without the right to make one the scenario cannot run here.
  ro_mount() { unshare "$1" true 2>/dev/null && echo "$1"; }
  flags=$(ro_mount -m || ro_mount -rm) || { echo "SKIP: no mount namespace"; exit 77; }
  start_xvfb
  start_slow_site
  mkdir -p "$work/home/Desktop"
  start_program unshare "$flags" sh -c \
    'mount -t tmpfs -o ro tmpfs "$HOME/Desktop" && exec "$@"' sh
  wait_for_album 1001 20
  label_shot "$work/label-before.png"
  # Box 5 has no picture (the album has three): the label says so. That message is not the one
  # looked for, so it is kept to tell them apart.
  press_box 5
  wait_for "! label_shows '$work/label-before.png'" 10 || fail "no message for an empty box"
  label_shot "$work/label-empty.png"
  wait_for "label_shows '$work/label-before.png'" 20 || fail "the label did not come back"
  press_box 2
  wait_for "! label_shows '$work/label-before.png'" 10 || fail "no message in the label"
  label_shot "$work/label-after.png"
  ! cmp -s "$work/label-empty.png" "$work/label-after.png" || fail "box 2 was taken for empty"
  # Nothing but the program's own cache and state beside the desktop that refused the save.
  written=$(find "$HOME" "$work/cwd" -type f -not -path "$HOME/.cache/gallery-browser/*" \
    -not -path "$HOME/.local/state/gallery-browser/*")
  [ -z "$written" ] || fail "written: $written"
  wait_for "label_shows '$work/label-before.png'" 20 || fail "the label did not come back"
  quit_and_expect_success
  ;;
listpage)
  start_xvfb
  start_slow_site --fail-once /gexingqqziyuan/touxiang/index_2.html
  start_program
  wait_for_album 1001 20
  # Each click shows the next album of list page 1; the 24th, showing album 1025, makes list
  # page 2 due.
  for album in $(seq 1002 1025); do
    click_next
    wait_for_album "$album" 20
  done
  wait_for "[ \$(count site /gexingqqziyuan/touxiang/index_2.html) -eq 1 ]" 20 ||
    fail "list page 2 not asked for at the 24th click"
  # A dropped connection may pass: the page is asked for again without a click.
  wait_for "[ \$(count site /gexingqqziyuan/touxiang/index_2.html) -eq 2 ]" 20 ||
    fail "list page 2 not asked for again"
  # The 25th click, from the last album of list page 1, goes on to the first album of page 2.
  click_next
  wait_for_album 2001 20
  [ "$(count site /gexingqqziyuan/touxiang/index_2.html)" -eq 2 ] || fail "list page 2 asked for again"
  quit_and_expect_success
  ;;
*)
  fail "unknown scenario $scenario"
  ;;
esac
echo "downloads and saving ($scenario): passed"
