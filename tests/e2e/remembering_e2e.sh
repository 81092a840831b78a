#!/usr/bin/env bash
# End to end in a real X server: what the program remembers from one run to the next. One
# scenario per run:
#   restart   with "start = last", the album shown at Ctrl+Q opens at the next start; its pictures
#             come from the disk cache without a request (the demo site's pictures stay fresh for
#             a day), its page after a 304; the cache folder is the user's alone
#   offline   the site gone, the next start shows the list and the album from the disk cache, and
#             the status line says it is a stored copy; F5 asks the site once more and keeps the
#             album, saying it could not be refreshed
# Usage: remembering_e2e.sh BUILD_DIR SCENARIO
set -euo pipefail
build=$(cd "$1" && pwd)
scenario=$2
here=$(dirname "$0")
source "$here/lib.sh"

# Starts the program on the display and waits for its window.
open_program() {
  start_app
  find_window
}

# Mode bits of a path, in octal.
mode() { stat -c %a "$1"; }

scenario_restart() {
  start_xvfb
  fresh_home
  start_site
  printf 'start = last\n' >>"$HOME/.config/gallery-browser/gallery-browser.conf"
  open_program
  wait_for_album 10001
  click_next
  wait_for_album 10002
  wait_for_pictures
  quit_and_expect_success

  local cache=$HOME/.cache/gallery-browser pictures_before pages_before
  [ "$(mode "$cache")" = 700 ] || fail "cache folder mode $(mode "$cache")"
  [ "$(mode "$cache/index.db")" = 600 ] || fail "index mode $(mode "$cache/index.db")"
  pictures_before=$(grep -c '^pictures /10002-' "$work/site.log")
  pages_before=$(count site /gexing/10002.html)

  open_program
  wait_for_album 10002
  wait_for_pictures
  [ "$(grep -c '^pictures /10002-' "$work/site.log")" -eq "$pictures_before" ] ||
    fail "pictures of album 10002 asked for again"
  [ "$(count site /gexing/10002.html)" -eq $((pages_before + 1)) ] ||
    fail "album page not asked about once"
  ! asked site /gexing/10001.html || [ "$(count site /gexing/10001.html)" -eq 1 ] ||
    fail "the first album was opened instead"
  quit_and_expect_success
}

scenario_offline() {
  start_xvfb
  fresh_home
  start_site
  local site_pid=${pids[-1]}
  open_program
  wait_for_album 10001
  wait_for_pictures
  quit_and_expect_success
  # The site goes away: nothing listens on its ports any more.
  kill "$site_pid"
  wait "$site_pid" 2>/dev/null || true

  open_program
  wait_for "title_is '相册 10001  无法连接网站, 显示的是 .* 存下的副本 \\(F5 重试\\)'" 60 ||
    fail "no stored copy shown; title: $(window_title)"
  local box
  for box in $(seq 2 18); do
    wait_for "box_painted $box" 30 || fail "picture box $box shows no picture"
  done
  xdotool windowfocus "$window" key F5
  wait_for "title_is '无法刷新相册 10001: .*'" 60 || fail "no word of the failed refresh; title: $(window_title)"
  for box in 2 10 18; do box_painted "$box" || fail "box $box emptied by F5"; done
  quit_and_expect_success
}

"scenario_$scenario"
