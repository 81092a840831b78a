#!/usr/bin/env bash
# End to end in a real X server, against a loopback site (slow_site.py) whose pictures can be
# slow and whose list page 2 can fail once. One scenario per run:
#   input     a click on "下一页" and a press on a picture made while "下一页" downloads pictures
#             both take effect afterwards, click first; the press saves into a desktop folder
#             that did not exist before
#   quit      Ctrl+Q during downloads (the start-up worker's, then a click's on the window
#             thread) ends the program within a second with status 0
#   readonly  a press with a read-only desktop folder writes nothing anywhere and the label
#             shows a message for a while
#   listpage  list page 2 fails once (a dropped connection) at the 24th "下一页"; the 25th asks
#             again and gets it; the 26th shows its first album
# Usage: downloads_and_saving.sh BUILD_DIR SCENARIO
set -euo pipefail
build=$(cd "$1" && pwd)
scenario=$2
here=$(dirname "$0")
source "$here/lib.sh"

# Starts slow_site.py with the given options on ports of its own; sets site_root, picture_root.
start_slow_site() {
  python3 "$here/slow_site.py" --ports "$work/ports" "$@" >>"$work/site.log" 2>&1 &
  pids+=($!)
  wait_for "[ -s '$work/ports' ]" 10 || fail "site did not start"
  read -r site_port picture_port <"$work/ports"
  site_root=http://127.0.0.1:$site_port
  picture_root=http://127.0.0.1:$picture_port/
}

# Starts the program (through the command in "$@" before it, if any) with a home of its own that
# has no desktop folder, in a working folder of its own; waits for its window.
start_program() {
  export HOME="$work/home"
  unset XDG_CONFIG_HOME
  mkdir -p "$HOME" "$work/cwd"
  (cd "$work/cwd" && QT_QPA_PLATFORM=xcb exec "$@" "$build/app/gallery-browser" \
    --site-root "$site_root" --picture-root "$picture_root" >"$work/app.log" 2>&1) &
  app=$!
  find_window
}

# The arrival time of the first logged request for path on server $1, or nothing.
arrival() { awk -v s="$1" -v p="$2" '$1 == s && $2 == p { print $3; exit }' "$work/site.log"; }
asked() { [ -n "$(arrival "$1" "$2")" ]; }
count() { awk -v s="$1" -v p="$2" '$1 == s && $2 == p' "$work/site.log" | wc -l; }
before() { python3 -c "import sys; sys.exit(not $1 < $2)"; }

click_next() { xdotool mousemove --window "$window" 824 532 click 1; }
press_box2() { xdotool mousemove --window "$window" 96 80 click 1; }
label_shot() { "$build/tools/grab-screen" "$1" 458 562 96 40 || fail "no screenshot"; }

# Album pages asked for so far.
albums() { awk '$1 == "site" && $2 ~ /^\/gexing\//' "$work/site.log" | wc -l; }

# Clicks "下一页" until album $1's page is asked for. The first index run fills the drop-down on a
# worker that nothing outside can see finish; a click before that shows another album (the empty
# id's, or the first one again), and the next click moves on.
click_next_until() {
  local shown
  for _ in 1 2 3 4 5; do
    shown=$(albums)
    click_next
    wait_for "asked site /gexing/$1.html || [ \$(albums) -gt $shown ]" 20 || return 1
    asked site "/gexing/$1.html" && return 0
  done
  return 1
}

case $scenario in
input)
  start_xvfb
  # Album pages answer late, so that a file saved while album 1003's page downloads has a
  # modification time clearly after that page was asked for, however coarse the file system's
  # clock.
  start_slow_site --picture-delay 1 --album-delay 0.2
  start_program
  wait_for "asked pictures /1001-4.jpg" 20 || fail "start-up album not shown"
  click_next_until 1002 || fail "next album not shown"
  wait_for "asked pictures /1002-2.jpg" 20 || fail "next album's pictures not asked for"
  click_next
  press_box2
  sent=$(date +%s.%N)
  wait_for "asked pictures /1002-4.jpg" 20 || fail "album 1002 incomplete"
  # The input must have come while the handler still downloaded: before the last picture's
  # answer, which the site sends a second after the request arrived.
  before "$sent" "$(arrival pictures /1002-4.jpg) + 1" || fail "input came after the downloads"
  wait_for "asked site /gexing/1003.html" 20 || fail "the click during downloads was lost"
  wait_for "saved=\$(ls '$HOME'/Desktop/*.jpg 2>/dev/null | head -1); [ -n \"\$saved\" ]" 20 ||
    fail "the press during downloads was lost"
  [ "$(cat "$saved")" = "picture 1002-2" ] || fail "saved $(cat "$saved")"
  # The click was handled first: its album page was asked for before the picture was saved.
  mtime=$(python3 -c "import os; print(os.stat('$saved').st_mtime)")
  before "$(arrival site /gexing/1003.html)" "$mtime" || fail "the press was handled first"
  quit_and_expect_success
  ;;
quit)
  start_xvfb
  start_slow_site --picture-delay 2
  for run in startup window-thread; do
    : >"$work/site.log"
    start_program
    wait_for "asked pictures /1001-2.jpg" 20 || fail "$run: no download started"
    if [ "$run" = window-thread ]; then
      click_next_until 1002 || fail "$run: next album not shown"
      wait_for "asked pictures /1002-2.jpg" 20 || fail "$run: no download on the window thread"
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
  wait_for "asked pictures /1001-4.jpg" 20 || fail "start-up album not shown"
  label_shot "$work/label-before.png"
  press_box2
  wait_for "label_shot '$work/label-after.png'; ! cmp -s '$work/label-before.png' '$work/label-after.png'" 10 ||
    fail "no message in the label"
  [ -z "$(find "$HOME" "$work/cwd" -type f)" ] || fail "written: $(find "$HOME" "$work/cwd" -type f)"
  wait_for "label_shot '$work/label-after.png'; cmp -s '$work/label-before.png' '$work/label-after.png'" 20 ||
    fail "the label did not come back"
  quit_and_expect_success
  ;;
listpage)
  start_xvfb
  start_slow_site --fail-once /gexingqqziyuan/touxiang/index_2.html
  start_program
  wait_for "asked pictures /1001-4.jpg" 20 || fail "start-up album not shown"
  click_next_until 1002 || fail "first click: album not shown"
  # Every click so far asked for one album page, beside the start-up album's.
  clicks=$(($(albums) - 1))
  album=1002
  while [ "$clicks" -lt 24 ]; do
    click_next
    clicks=$((clicks + 1)) album=$((album + 1))
    wait_for "asked site /gexing/$album.html" 20 || fail "click $clicks: album $album not shown"
  done
  wait_for "[ \$(count site /gexingqqziyuan/touxiang/index_2.html) -eq 1 ]" 20 ||
    fail "list page 2 not asked for at the 24th click"
  # The 25th click shows the next album (the last one again, when the first click showed 1002)
  # and asks for list page 2 once more.
  shown=$(albums)
  click_next
  wait_for "[ \$(count site /gexingqqziyuan/touxiang/index_2.html) -eq 2 ]" 20 ||
    fail "list page 2 not asked for again"
  wait_for "[ \$(albums) -gt $shown ]" 20 || fail "the 25th click showed nothing"
  # Page 2's ids reach the drop-down through an index run on a worker, which nothing outside can
  # see finish: a click before that shows the last album once more. So the clicks go on, each
  # waiting for what it shows, until page 2's first album is asked for; how many it takes depends
  # on how busy the machine is, so the limit is a deadline, not a count.
  deadline=$((${EPOCHREALTIME//[!0-9]/} + 30000000))
  until asked site /gexing/2001.html; do
    [ "${EPOCHREALTIME//[!0-9]/}" -lt "$deadline" ] || fail "page 2's first album never shown"
    shown=$(albums)
    click_next
    wait_for "asked site /gexing/2001.html || [ \$(albums) -gt $shown ]" 20 ||
      fail "click after list page 2: nothing shown"
  done
  [ "$(count site /gexingqqziyuan/touxiang/index_2.html)" -eq 2 ] || fail "list page 2 asked for again"
  quit_and_expect_success
  ;;
*)
  fail "unknown scenario $scenario"
  ;;
esac
echo "downloads and saving ($scenario): passed"
