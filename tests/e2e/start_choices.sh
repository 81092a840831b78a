#!/usr/bin/env bash
# End to end in a real X server: choices made at start-up. One scenario per run:
#   proxy      the demo site's pages and pictures go through a loopback proxy named by
#              http_proxy, and by --proxy over the file's "proxy = none"; no_proxy and the file's
#              "proxy = none" send them straight to the site
#   dialog     a refusal with stderr going to a file is also shown in a window, and the program
#              exits with status 2 once it is closed; GALLERY_BROWSER_NO_DIALOG=1 or a terminal on
#              stderr keeps it on stderr only
#   qtoptions  Qt's own options reach Qt: the window takes the title and the place -qwindowtitle
#              and -qwindowgeometry give, with -style and -reverse beside them; with -platform
#              offscreen the program browses without a display
# Usage: start_choices.sh BUILD_DIR SCENARIO
set -euo pipefail
build=$(cd "$1" && pwd)
scenario=$2
here=$(dirname "$0")
source "$here/lib.sh"

program=$build/app/gallery-browser

# Starts forward_proxy.py on a port of its own, logging to $work/proxy.log; sets proxy_url.
start_proxy() {
  python3 "$here/forward_proxy.py" --port "$work/proxy-port" >>"$work/proxy.log" 2>&1 &
  pids+=($!)
  wait_for "[ -s '$work/proxy-port' ]" 10 || fail "proxy did not start"
  proxy_url=http://127.0.0.1:$(cat "$work/proxy-port")
}

# Lines of $1 (a log) that begin with $2.
lines() { grep -c "^$2" "$1" || true; }

# Runs the program with the given environment assignments and arguments until the first album's
# 17 pictures have reached the site, then closes it. Sets proxied to how many requests went
# through the proxy meanwhile.
browse() {
  local proxy_before site_before
  proxy_before=$(lines "$work/proxy.log" "proxy http://")
  site_before=$(lines "$work/site.log" "pictures /10001-")
  env "$@" QT_QPA_PLATFORM=xcb "$program" "${options[@]}" >"$work/app.log" 2>&1 &
  app=$!
  wait_for "[ \$(lines '$work/site.log' 'pictures /10001-') -ge $((site_before + 17)) ]" 60 ||
    fail "pictures not fetched"
  find_window
  quit_and_expect_success
  proxied=$(($(lines "$work/proxy.log" "proxy http://") - proxy_before))
}

scenario_proxy() {
  start_xvfb
  start_site
  fresh_home
  start_proxy
  local conf=$HOME/.config/gallery-browser/gallery-browser.conf passed=0
  options=()
  # Every run asks the site for the pictures again, whatever the one before kept.
  printf 'cache-size = 0\n' >>"$conf"

  browse http_proxy="$proxy_url"
  grep -q "^proxy $site_root/gexingqqziyuan/touxiang/$" "$work/proxy.log" || fail "list page not proxied"
  grep -q "^proxy $site_root/gexing/10001.html$" "$work/proxy.log" || fail "album page not proxied"
  [ "$(lines "$work/proxy.log" "proxy ${picture_root}10001-")" -ge 17 ] || fail "pictures not proxied"
  passed=$((passed + 1))

  for bypass in no_proxy=127.0.0.1 NO_PROXY=localhost,127.0.0.1; do
    browse http_proxy="$proxy_url" "$bypass"
    [ "$proxied" -eq 0 ] || fail "$bypass: $proxied requests went through the proxy"
    passed=$((passed + 1))
  done

  printf 'proxy = none\n' >>"$conf"
  browse http_proxy="$proxy_url"
  [ "$proxied" -eq 0 ] || fail "proxy = none: $proxied requests went through the proxy"
  passed=$((passed + 1))

  # The command line wins over the file; the user's proxy wins over no_proxy.
  options=(--proxy "$proxy_url")
  browse no_proxy='*'
  [ "$proxied" -ge 19 ] || fail "--proxy: only $proxied requests went through the proxy"
  passed=$((passed + 1))
  echo "start choices, proxy: $passed passed, 0 failed"
}

scenario_dialog() {
  start_xvfb
  fresh_home
  local title="Gallery Browser cannot start" line status=0 window
  line='gallery-browser: --site-root "ftp://g.example" is not an http or https address'

  env -u GALLERY_BROWSER_NO_DIALOG QT_QPA_PLATFORM=xcb "$program" --site-root ftp://g.example \
    >"$work/out" 2>"$work/err" &
  app=$!
  wait_for "xdotool search --onlyvisible --name '$title' >/dev/null 2>&1" 30 || fail "no window"
  window=$(xdotool search --onlyvisible --name "$title" | head -1)
  [ "$(cat "$work/err")" = "$line" ] || fail "stderr: $(cat "$work/err")"
  kill -0 "$app" || fail "the program did not wait for the window to close"
  "$build/tools/close-window" "$window"
  wait_for "! kill -0 $app 2>/dev/null" 30 || fail "program did not exit after the window closed"
  wait "$app" || status=$?
  app=
  [ "$status" -eq 2 ] || fail "exit status $status after the window, not 2"

  # Kept on stderr: asked to, or with a terminal there to read it (script(1) gives one).
  status=0
  GALLERY_BROWSER_NO_DIALOG=1 QT_QPA_PLATFORM=xcb timeout 60 "$program" --site-root ftp://g.example \
    2>"$work/err" || status=$?
  [ "$status" -eq 2 ] && [ "$(cat "$work/err")" = "$line" ] || fail "suppressed: status $status"
  status=0
  env -u GALLERY_BROWSER_NO_DIALOG QT_QPA_PLATFORM=xcb timeout 60 \
    script -qec "$program --site-root ftp://g.example" /dev/null >"$work/tty" || status=$?
  [ "$status" -eq 2 ] && grep -qF "$line" "$work/tty" || fail "terminal: status $status"
  xdotool search --name "$title" >/dev/null 2>&1 && fail "a window appeared anyway"
  echo "start choices, dialog: 3 passed, 0 failed"
}

scenario_qtoptions() {
  start_xvfb
  start_site
  fresh_home
  local title="Title from Qt's option" geometry
  QT_QPA_PLATFORM=xcb "$program" -style windows --reverse -qwindowtitle "$title" \
    -qwindowgeometry +40+30 >"$work/app.log" 2>&1 &
  app=$!
  wait_for "xdotool search --onlyvisible --name \"$title\" >/dev/null 2>&1" 30 ||
    fail "no window titled by -qwindowtitle"
  window=$(xdotool search --onlyvisible --name "$title" | head -1)
  geometry=$(xdotool getwindowgeometry "$window")
  [[ "$geometry" == *"Position: 40,30"* ]] || fail "-qwindowgeometry not applied: $geometry"
  wait_for "[ \$(lines '$work/site.log' 'pictures /10001-') -ge 17 ]" 60 || fail "pictures not fetched"
  quit_and_expect_success

  # -platform wins over the environment, as in Qt: offscreen needs no display, so the program
  # starts without one and browses (the pictures come from the disk cache now, the album page
  # is asked about again).
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" -platform offscreen >"$work/app.log" 2>&1 &
  app=$!
  wait_for "[ \$(lines '$work/site.log' 'site /gexing/10001.html') -ge 2 ]" 60 ||
    fail "-platform offscreen: album page not fetched"
  kill -0 "$app" || fail "-platform offscreen: the program ended"
  echo "start choices, qtoptions: 3 passed, 0 failed"
}

case $scenario in
  proxy | dialog | qtoptions) "scenario_$scenario" ;;
  *) fail "unknown scenario $scenario" ;;
esac
