#!/usr/bin/env bash
# End to end on Wayland: a headless weston of the test's own (its socket in the test's runtime
# folder), with the weston-toplevels module to see and close windows. One scenario per run:
#   native     the program runs on Wayland (no DISPLAY): weston shows its window, the first
#              album's pictures are fetched from the demo site, and a close request from weston
#              ends it with status 0
#   fallback   Qt's Wayland plugin hidden, an X server (Xvfb) there too: the program says it
#              uses X11 and runs there; weston shows nothing; Ctrl+Q ends it with status 0
#   noplugin   Qt's Wayland plugin hidden, no X server: one line on stderr and status 1, where
#              Qt used to abort
# The Wayland plugin is hidden by mounting a copy of Qt's platform plugin folder without it over
# the folder, in the program's own mount namespace.
# Usage: wayland_e2e.sh BUILD_DIR SCENARIO QT_PLATFORM_PLUGIN_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
scenario=$2
qt_platforms=$3
source "$(dirname "$0")/lib.sh"

# Starts weston with the headless backend and the module; exports WAYLAND_DISPLAY. weston that
# exits before it is ready cannot run on this machine (no shared memory, say): the test is
# skipped, with weston's log.
start_weston() {
  command -v weston >/dev/null || fail "weston is not installed (scripts/install-deps.sh installs it)"
  GALLERY_WESTON_WINDOWS="$work/windows" weston --backend=headless-backend.so \
    --socket=wayland-test --no-config --idle-time=0 --width=1280 --height=1024 \
    --modules="$build/tools/weston-toplevels.so" --log="$work/weston.log" >/dev/null 2>&1 &
  weston=$!
  pids+=($weston)
  if ! wait_for "grep -qs 'weston-toplevels: ready' '$work/weston.log' && [ -S '$XDG_RUNTIME_DIR/wayland-test' ]" 30; then
    if ! kill -0 "$weston" 2>/dev/null; then
      echo "SKIP: weston cannot run here; its log:"
      cat "$work/weston.log"
      exit 77
    fi
    fail "weston did not start: $(cat "$work/weston.log")"
  fi
  export WAYLAND_DISPLAY=wayland-test
}

# Prints the windows weston shows, one a line: app id, title, width x height, tab-separated.
shown_windows() {
  rm -f "$work/windows"
  kill -USR1 "$weston" && wait_for "[ -e '$work/windows' ]" 5 && cat "$work/windows"
}

# True when weston shows the program's window, at a size.
window_shown() {
  shown_windows | awk -F '\t' '$1 == "gallery-browser" && $2 ~ /^个性头像浏览( - |$)/ && $3 ~ /^[1-9][0-9]*x[1-9]/ { found = 1 }
                               END { exit !found }'
}

# The mount namespace flags that work here (-m as root, -rm through a user namespace), or skip.
namespace_flags() {
  local flags
  for flags in -m -rm; do
    if unshare "$flags" true 2>/dev/null; then echo "$flags"; return; fi
  done
  echo "SKIP: no mount namespace to hide Qt's Wayland plugin in" >&2
  exit 77
}

# Starts the program in a Wayland session, with the given environment changes, in the
# background; with hide_wayland=1, in a mount namespace where Qt's Wayland plugin is missing.
start_program() {
  local command=("$build/app/gallery-browser")
  if [ "${hide_wayland:-0}" = 1 ]; then
    mkdir -p "$work/platforms"
    find "$qt_platforms" -maxdepth 1 -type f ! -name 'libqwayland*' -exec cp {} "$work/platforms/" \;
    command=(unshare "$flags" sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh
             "$work/platforms" "$qt_platforms" "${command[@]}")
  fi
  env -u QT_QPA_PLATFORM "$@" XDG_SESSION_TYPE=wayland "${command[@]}" \
    >"$work/app.log" 2>"$work/app.err" &
  app=$!
}

pictures_fetched() {
  wait_for "[ \$(grep -c '^pictures /10001-' '$work/site.log') -ge 17 ]" 60 || fail "pictures not fetched"
}

case $scenario in
native)
  start_weston
  start_site
  fresh_home
  start_program -u DISPLAY
  pictures_fetched
  wait_for window_shown 30 || fail "weston shows no window of the program: $(shown_windows)"
  kill -USR2 "$weston"
  wait_for "! kill -0 $app 2>/dev/null" 30 || fail "program did not close"
  status=0
  wait "$app" || status=$?
  app=
  [ "$status" -eq 0 ] || fail "exit status $status; stderr: $(cat "$work/app.err")"
  ;;
fallback)
  flags=$(namespace_flags) || exit 77
  start_xvfb
  start_weston
  start_site
  fresh_home
  hide_wayland=1 start_program
  pictures_fetched
  find_window  # on the X server
  note="gallery-browser: Qt's Wayland platform plugin is not installed (package qt6-wayland); using X11 on DISPLAY $DISPLAY instead"
  grep -qxF "$note" "$work/app.err" || fail "no note on stderr: $(cat "$work/app.err")"
  [ -z "$(shown_windows)" ] || fail "weston shows a window: $(shown_windows)"
  quit_and_expect_success
  ;;
noplugin)
  flags=$(namespace_flags) || exit 77
  start_weston
  fresh_home
  hide_wayland=1 start_program -u DISPLAY
  wait_for "! kill -0 $app 2>/dev/null" 30 || fail "program still running"
  status=0
  wait "$app" || status=$?
  app=
  line="gallery-browser: Qt's Wayland platform plugin is not installed (package qt6-wayland) and no X server answers instead: install qt6-wayland, or set DISPLAY"
  [ "$status" -eq 1 ] || fail "exit status $status, not 1; stderr: $(cat "$work/app.err")"
  [ "$(cat "$work/app.err")" = "$line" ] || fail "stderr was: $(cat "$work/app.err")"
  ;;
*)
  fail "unknown scenario $scenario"
  ;;
esac
echo "wayland ($scenario): 1 passed, 0 failed"
