# Shared by the end-to-end scripts: a scratch folder, an Xvfb display, the demo site, and
# clean-up that waits for everything it started. Source it after setting `build`.

work=$(mktemp -d)
pids=()
app=
cleanup() {
  for pid in "${pids[@]}" ${app:+"$app"}; do kill "$pid" 2>/dev/null || true; done
  # Wait for them, so the demo site's ports are free for whatever runs next.
  for pid in "${pids[@]}" ${app:+"$app"}; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output"; cat "$work/app.log" 2>/dev/null || true
  exit 1
}

# Waits up to $2 seconds for command $1 to succeed.
wait_for() {
  for _ in $(seq 1 $(($2 * 20))); do
    if eval "$1"; then return 0; fi
    sleep 0.05
  done
  return 1
}

# Starts Xvfb on a display it picks itself (-displayfd): a number chosen here could be taken by
# another X server, and the script would then drive that server's windows. Points DISPLAY at it.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  wait_for "[ -n \"\$(cat '$work/display')\" ]" 10 || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
  wait_for "xdotool getdisplaygeometry >/dev/null 2>&1" 10 || fail "Xvfb did not answer"
}

# Starts the demo site with the given options, logging its requests to $work/site.log.
start_site() {
  "$build/tools/gallery-demo-site" --log "$@" >>"$work/site.log" 2>&1 &
  pids+=($!)
  wait_for "grep -q 'gallery-demo-site: site' '$work/site.log'" 10 || fail "demo site did not start"
}

# Sets the id of the program's visible window into `window`, waiting for it to appear.
find_window() {
  wait_for "xdotool search --onlyvisible --name '个性头像浏览' >/dev/null 2>&1" 10 || fail "no window"
  window=$(xdotool search --onlyvisible --name '个性头像浏览' | head -1)
}

# A home folder of its own, with a desktop folder, for the program.
fresh_home() {
  export HOME="$work/home"
  mkdir -p "$HOME/Desktop"
  unset XDG_CONFIG_HOME
}

# Closes the program's window with Ctrl+Q and fails unless the program ($app) then exits with
# status 0 within ten seconds.
quit_and_expect_success() {
  xdotool windowfocus "$window" key ctrl+q
  wait_for "! kill -0 $app 2>/dev/null" 10 || fail "program did not exit"
  local status=0
  wait "$app" || status=$?
  app=
  [ "$status" -eq 0 ] || fail "exit status $status"
}
