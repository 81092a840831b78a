# Shared by the end-to-end scripts: a scratch folder, an Xvfb display, the demo site, and
# clean-up that waits for everything it started. Source it after setting `build`.
#
# Nothing here is shared with another test running at the same time: Xvfb picks its own free
# display (-displayfd), the demo site its own free ports (port 0), and the program is pointed at
# that site through its configuration file (fresh_home) or its --site-root/--picture-root options
# ("${site_options[@]}"). Every wait is for a condition, with a deadline.
#
# Nor is anything shared with the machine's desktop: the programs get a D-Bus session bus and an
# XDG_RUNTIME_DIR of the test's own (start_session_bus, run when this file is sourced). Without a
# bus address, libdbus would start a bus itself where dbus-x11 is installed, and that bus writes
# ~/.dbus into the test's home and outlives the test.

# The machine's own proxy settings would send the program's requests for the loopback sites
# elsewhere; a script that wants a proxy sets one. And a refusal at start-up, with stderr going to
# a file and a display at hand, would wait in a window for a click no script makes; a script that
# wants that window unsets GALLERY_BROWSER_NO_DIALOG for that run.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
export GALLERY_BROWSER_NO_DIALOG=1

work=$(mktemp -d)
pids=()
app=
site_root=
picture_root=
site_options=()
cleanup() {
  for pid in "${pids[@]}" ${app:+"$app"}; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}" ${app:+"$app"}; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output"; cat "$work/app.log" 2>/dev/null || true
  exit 1
}

# Starts a D-Bus session bus that only this test's programs use, listening in the scratch
# folder, and points DBUS_SESSION_BUS_ADDRESS at it; makes a private XDG_RUNTIME_DIR.
start_session_bus() {
  local fifo address=
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  fifo=$(mktemp -u "$work/bus-fifo.XXXXXX")
  mkfifo "$fifo"
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" \
    --print-address=3 3>"$fifo" >>"$work/bus.log" 2>&1 &
  pids+=($!)
  read -r -t 30 address <"$fifo" || true
  rm -f "$fifo"
  [[ "$address" == unix:* ]] || { cat "$work/bus.log"; fail "no session bus"; }
  export DBUS_SESSION_BUS_ADDRESS=$address
}
start_session_bus

# Waits up to $2 (whole) seconds for command $1 to succeed, to the microsecond.
wait_for() {
  local now=${EPOCHREALTIME//[!0-9]/}
  local deadline=$((now + $2 * 1000000))
  while ! eval "$1"; do
    now=${EPOCHREALTIME//[!0-9]/}
    [ "$now" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Starts Xvfb on a display it picks itself and points DISPLAY at it. Xvfb writes the display's
# number to the pipe once it accepts clients. $1: screen size (default 1024x768x24).
start_xvfb() {
  local size=${1:-1024x768x24} fifo number=
  fifo=$(mktemp -u "$work/xvfb-fifo.XXXXXX")
  mkfifo "$fifo"
  # -noreset: by default the server resets when its last client leaves and refuses connections
  # while it does, so a program connecting just after a check (xdotool) had disconnected could
  # fail.
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$fifo" >>"$work/xvfb.log" 2>&1 &
  pids+=($!)
  # A read of the pipe ends with the number, or at end of file if Xvfb gave up, or at the deadline.
  read -r -t 30 number <"$fifo" || true
  rm -f "$fifo"
  [[ "$number" =~ ^[0-9]+$ ]] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
  export DISPLAY=":$number"
}

# Starts the demo site ($site_program, by default the build's) on free ports with the given
# options, logging its requests to $work/site.log. Sets site_root and picture_root to the
# addresses it reports, site_options to the program options that name them, and writes them to
# the program's configuration file if fresh_home has run.
start_site() {
  local program=${site_program:-$build/tools/gallery-demo-site} line
  "$program" --log --site-port 0 --picture-port 0 "$@" >>"$work/site.log" 2>&1 &
  pids+=($!)
  wait_for "grep -q '^gallery-demo-site: site ' '$work/site.log'" 30 || fail "demo site did not start"
  line=$(grep -m1 '^gallery-demo-site: site ' "$work/site.log")
  [[ "$line" =~ site\ (http://[^,]+),\ pictures\ (http://.+/)$ ]] || fail "demo site said: $line"
  site_root=${BASH_REMATCH[1]}
  picture_root=${BASH_REMATCH[2]}
  site_options=(--site-root "$site_root" --picture-root "$picture_root")
  write_config
}

# Points the program's configuration file in the fresh home at the demo site (once both exist).
write_config() {
  [ "${HOME:-}" = "$work/home" ] && [ -n "$site_root" ] || return 0
  mkdir -p "$HOME/.config/gallery-browser"
  printf 'site-root = %s\npicture-root = %s\n' "$site_root" "$picture_root" \
    >"$HOME/.config/gallery-browser/gallery-browser.conf"
}

# Starts the program ($app_program, by default the build's) on the Xvfb display with the given
# arguments, its output in $work/app.log; its process id goes to `app`.
start_app() {
  QT_QPA_PLATFORM=xcb "${app_program:-$build/app/gallery-browser}" "$@" >"$work/app.log" 2>&1 &
  app=$!
}

# Sets the id of the program's visible window into `window`, waiting for it to appear.
find_window() {
  wait_for "xdotool search --onlyvisible --name '个性头像浏览' >/dev/null 2>&1" 30 || fail "no window"
  window=$(xdotool search --onlyvisible --name '个性头像浏览' | head -1)
}

# Waits until all 17 picture boxes of the window (at 50, 50 on the screen, no window manager)
# show a picture. $1: the scale factor the program runs at (default 1).
wait_for_pictures() {
  local scale=${1:-1} rows=(8 160 312 464) columns=(8 192 376 560 752) box x y w
  for box in $(seq 0 16); do
    x=${columns[box % 5]}; y=${rows[box / 5]}; w=176
    [ "$x" -eq 560 ] && w=184
    wait_for "'$build/tools/grab-screen' --painted $(((50 + x) * scale)) $(((50 + y) * scale)) \
              $((w * scale)) $((144 * scale)) 2>/dev/null" 30 ||
      fail "picture box $((box + 2)) shows no picture"
  done
}

# A home folder of its own, with a desktop folder and, once the demo site runs, a configuration
# file pointing at it.
fresh_home() {
  export HOME="$work/home"
  mkdir -p "$HOME/Desktop"
  unset XDG_CONFIG_HOME
  write_config
}

# Closes the program's window with Ctrl+Q and fails unless the program ($app) then exits with
# status 0.
quit_and_expect_success() {
  xdotool windowfocus "$window" key ctrl+q
  wait_for "! kill -0 $app 2>/dev/null" 30 || fail "program did not exit"
  local status=0
  wait "$app" || status=$?
  app=
  [ "$status" -eq 0 ] || fail "exit status $status"
}
