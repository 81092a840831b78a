# Shared by the end-to-end scripts: a scratch folder, an Xvfb display, the demo site or the
# scripted one (slow_site.py), the window's title and picture boxes, and clean-up that waits for
# everything it started. Source it after setting `build`.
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

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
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

# Starts slow_site.py (tests/e2e/slow_site.py) with the given options on ports of its own,
# logging its requests to $work/site.log; sets site_root and picture_root.
start_slow_site() {
  local site_port picture_port
  python3 "$e2e_dir/slow_site.py" --ports "$work/ports" "$@" >>"$work/site.log" 2>&1 &
  pids+=($!)
  wait_for "[ -s '$work/ports' ]" 10 || fail "site did not start"
  read -r site_port picture_port <"$work/ports"
  site_root=http://127.0.0.1:$site_port
  picture_root=http://127.0.0.1:$picture_port/
}

# What the site log says: when path $2 was first asked for on server $1 ("site" or "pictures"),
# or nothing; whether it was; how many times.
arrival() { awk -v s="$1" -v p="$2" '$1 == s && $2 == p { print $3; exit }' "$work/site.log"; }
asked() { [ -n "$(arrival "$1" "$2")" ]; }
count() { awk -v s="$1" -v p="$2" '$1 == s && $2 == p' "$work/site.log" | wc -l; }
# How many requests album $1 (a regular expression) had: its page and its pictures; and how many
# everything else had.
album_requests() { grep -cE "^$(album_paths "$1") " "$work/site.log" || true; }
other_requests() {
  grep -E '^(site|pictures) /' "$work/site.log" | grep -cvE "^$(album_paths "$1") " || true
}
album_paths() { echo "(site /gexing/($1)\.html|pictures /($1)-[0-9]+\.jpg)"; }

# Starts the program (through the command in "$@" before it, if any) on the site of
# start_slow_site, with a home of its own that has no desktop folder, in a working folder of its
# own; waits for its window. `build` must be an absolute path.
start_program() {
  export HOME="$work/home"
  unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
  mkdir -p "$HOME" "$work/cwd"
  (cd "$work/cwd" && QT_QPA_PLATFORM=xcb exec "$@" "$build/app/gallery-browser" \
    --site-root "$site_root" --picture-root "$picture_root" >"$work/app.log" 2>&1) &
  app=$!
  find_window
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

# The window's title: "个性头像浏览", and " - " with the status line when there is one. The status
# names the album on screen and says how far it has loaded ("相册 1001  9/17"), and is just
# "相册 1001" once every picture of album 1001 is in.
window_title() { xdotool getwindowname "$window" 2>/dev/null || true; }
# Succeeds when the title's status part matches the extended regular expression $1 as a whole.
title_is() { xdotool search --onlyvisible --name "^个性头像浏览 - ($1)\$" >/dev/null 2>&1; }
# Waits up to $2 seconds (default 30) for album $1 (a regular expression) to be whole on screen.
wait_for_album() {
  wait_for "title_is '相册 $1'" "${2:-30}" ||
    fail "album $1 not whole on screen; title: $(window_title)"
}

# Picture box $1 (2 … 18) in the window: sets box_x, box_y (its top left corner in the window),
# box_w and box_h.
box_rect() {
  local index=$(($1 - 2)) rows=(8 160 312 464) columns=(8 192 376 560 752)
  box_x=${columns[index % 5]} box_y=${rows[index / 5]} box_w=176 box_h=144
  if [ "$box_x" -eq 560 ]; then box_w=184; fi
}

# Whether box $1 shows anything, a picture or a mark (the window is at 50, 50 on the screen: there
# is no window manager). $2: the scale factor the program runs at (default 1).
box_painted() {
  local scale=${2:-1}
  box_rect "$1"
  "$build/tools/grab-screen" --painted $(((50 + box_x) * scale)) $(((50 + box_y) * scale)) \
    $((box_w * scale)) $((box_h * scale)) 2>/dev/null
}

# Waits until an album is whole on screen (a loading box is painted too, so the title comes
# first) and all 17 picture boxes show what they got. $1: the scale factor (default 1).
wait_for_pictures() {
  local box
  wait_for_album '[0-9]+' 60
  for box in $(seq 2 18); do
    wait_for "box_painted $box ${1:-1}" 30 || fail "picture box $box shows no picture"
  done
}

# A press on picture box $1 and a click on "上一页" (按钮1) or "下一页" (按钮2).
press_box() {
  box_rect "$1"
  xdotool mousemove --window "$window" $((box_x + box_w / 2)) $((box_y + box_h / 2)) click 1
}
click_previous() { xdotool mousemove --window "$window" 672 532 click 1; }
click_next() { xdotool mousemove --window "$window" 824 532 click 1; }

# The pictures saved in the desktop folder, one name a line (a file still being written is a
# hidden ".NAME.part").
saved_pictures() { ls -1 "$HOME/Desktop" 2>/dev/null | grep '\.jpg$' || true; }
# Presses box $1 and waits for the one picture that saves; `saved` gets what the file holds.
save_box() {
  local before new
  before=$(saved_pictures)
  press_box "$1"
  wait_for "[ \$(saved_pictures | wc -l) -gt $(grep -c . <<<"$before") ]" 20 ||
    fail "box $1: nothing saved"
  new=$(comm -13 <(sort <<<"$before") <(saved_pictures | sort))
  [ "$(grep -c . <<<"$new")" -eq 1 ] || fail "box $1: saved $new"
  saved=$(cat "$HOME/Desktop/$new")
}

# A home folder of its own, with a desktop folder and, once the demo site runs, a configuration
# file pointing at it.
fresh_home() {
  export HOME="$work/home"
  mkdir -p "$HOME/Desktop"
  unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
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
