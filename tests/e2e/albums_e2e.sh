#!/usr/bin/env bash
# End to end in a real X server: what the window shows as the user steps through albums, against
# a loopback site (slow_site.py) whose albums have 18 picture sources, so all 17 boxes get one.
# One scenario per run:
#   quicksteps  four quick "下一页" presses while pictures are slow end on the fourth album, and
#               every box then holds that album's picture, none of another's
#   kept        stepping back to an album seen a moment ago, and forwards again to it and to the
#               album fetched ahead, asks the site for nothing
#   reload      F5 asks for the album on screen again, its page and every picture
#   retry       a picture answered 503 once is shown after a second request; one answered 503
#               three times is marked failed, with a count in the title, and F5 brings it
#   failedpage  an album page answered 404 empties every box of the album before it and the
#               title says which album could not be opened and why
# Usage: albums_e2e.sh BUILD_DIR SCENARIO
set -euo pipefail
build=$(cd "$1" && pwd)
scenario=$2
source "$(dirname "$0")/lib.sh"

all_boxes=$(seq 2 18)

# Fails unless picture path $1 was asked for $2 times.
expect_asked() {
  local times
  times=$(count pictures "$1")
  [ "$times" -eq "$2" ] || fail "$1 asked for $times times, not $2"
}

# Fails unless every box, pressed in turn, saves album $1's picture for that box.
expect_album_in_every_box() {
  local box
  for box in $all_boxes; do
    save_box "$box"
    [ "$saved" = "picture $1-$box" ] || fail "box $box holds \"$saved\", not album $1's picture"
  done
}

case $scenario in
quicksteps)
  start_xvfb
  # The albums stepped over answer later than the last one is whole, so a late answer that
  # reached a box would be there to see.
  start_slow_site --sources 18 --picture-delay 0.5 --delay '/100[1-4]-*' 4
  start_program
  wait_for "asked pictures /1001-2.jpg" 20 || fail "start-up album's pictures not asked for"
  # Four presses on "下一页", a tenth of a second apart.
  xdotool mousemove --window "$window" 824 532 click --repeat 4 --delay 100 1
  wait_for_album 1005 60
  # Past the moment the site sent its last answer for the albums stepped over, so that one that
  # had reached a box would be seen below.
  past=$(awk '$1 == "pictures" && $2 ~ /^\/100[1-4]-/ { t = $3 }
              END { printf "%.0f", (t + 4.5) * 1e6 }' "$work/site.log")
  wait_for "[ \${EPOCHREALTIME//[!0-9]/} -ge $past ]" 20 || fail "the clock did not move on"
  title_is '相册 1005' || fail "title: $(window_title)"
  expect_album_in_every_box 1005
  quit_and_expect_success
  ;;
kept)
  start_xvfb
  start_slow_site --sources 18
  start_program
  wait_for_album 1001
  click_next
  wait_for_album 1002
  # Album 1003 is fetched ahead once 1002 is whole: its page and 17 pictures.
  wait_for "[ \$(album_requests 1003) -eq 18 ]" 30 || fail "album 1003 not fetched ahead"
  requests=$(other_requests 1004)
  click_previous
  wait_for_album 1001
  click_next
  wait_for_album 1002
  click_next
  wait_for_album 1003
  # Once 1003 is whole, 1004 is fetched ahead. The steps above sent what they would send before
  # that: by the time 1004's pictures are asked for, anything they asked for has arrived.
  wait_for "[ \$(album_requests 1004) -eq 18 ]" 30 || fail "album 1004 not fetched ahead"
  [ "$(other_requests 1004)" -eq "$requests" ] ||
    fail "requests beside album 1004's: $(($(other_requests 1004) - requests))"
  quit_and_expect_success
  ;;
reload)
  start_xvfb
  start_slow_site --sources 18
  start_program
  wait_for_album 1001
  [ "$(album_requests 1001)" -eq 18 ] || fail "album 1001: $(album_requests 1001) requests"
  xdotool windowfocus "$window" key F5
  wait_for "[ \$(album_requests 1001) -eq 36 ]" 30 || fail "F5: $(album_requests 1001) requests"
  for box in $all_boxes; do expect_asked "/1001-$box.jpg" 2; done
  # The title left "相册 1001" at the press: the album is whole again.
  wait_for_album 1001
  quit_and_expect_success
  ;;
retry)
  start_xvfb
  start_slow_site --sources 18 --fail-status /1001-5.jpg 503 1 --fail-status /1001-9.jpg 503 3
  start_program
  wait_for "title_is '相册 1001: 1 张图片未能载入 \\(F5 重试\\)'" 30 ||
    fail "no failed picture: $(window_title)"
  expect_asked /1001-5.jpg 2
  expect_asked /1001-9.jpg 3
  save_box 5
  [ "$saved" = "picture 1001-5" ] || fail "box 5 holds \"$saved\""
  # Box 9 has no picture: a press saves nothing. Box 10's picture, pressed after, is the only
  # file then.
  press_box 9
  save_box 10
  [ "$(saved_pictures | wc -l)" -eq 2 ] || fail "saved: $(saved_pictures)"
  xdotool windowfocus "$window" key F5
  wait_for_album 1001
  expect_asked /1001-9.jpg 4
  save_box 9
  [ "$saved" = "picture 1001-9" ] || fail "box 9 holds \"$saved\" after F5"
  quit_and_expect_success
  ;;
failedpage)
  start_xvfb
  start_slow_site --sources 18 --fail-status /gexing/1002.html 404 1000
  start_program
  wait_for_pictures
  click_next
  wait_for "title_is '无法打开相册 1002: 服务器拒绝 404 \\(F5 重试\\)  http://[^ ]*/gexing/1002\\.html'" 30 ||
    fail "no word of the failed album: $(window_title)"
  for box in $all_boxes; do
    wait_for "! box_painted $box" 10 || fail "box $box still shows something"
  done
  quit_and_expect_success
  ;;
*)
  fail "unknown scenario $scenario"
  ;;
esac
echo "albums ($scenario): passed"
