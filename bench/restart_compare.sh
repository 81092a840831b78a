#!/usr/bin/env bash
# What the disk cache is worth at a restart, and what it costs the first visit, on a modelled link
# of 200 ms round trip: nginx behind the delay proxy (bench/h2_site.sh, http), serving a list page
# and album pages of 18 picture sources each, the "photos" of build/release/bench/album_pictures
# (1280 x 960, about 270 KB). The pictures' files are made 30 days old, so nginx's Last-Modified
# gives both clients the same heuristic freshness, as a real site's old pictures do (a tenth of
# their age: 3 days, which this program caps at 1). The pages are written anew just before each
# first start, as a site that has just changed them: a tenth of an age of about a second leaves
# them stale by the second start, so both clients ask about them again.
#
#   bash bench/restart_compare.sh        (as root the first time, after a release build)
#
# Restart, cache warm: this program starts, shows album 20001 (the first the list page names), is
# closed with Ctrl+Q a second later and started again with the same home and cache folders; the
# figure is the second start's time from exec to the status line reading "相册 20001", the album
# whole. Beside it Chromium (headless, as bench/browser_compare.sh runs it), started with the
# album page's address, closed through the DevTools protocol once the page has loaded (a whole
# shutdown, as its window's close: the cache is kept) and started again with the same profile;
# its figure is the second launch's time from exec to the album page's load event, all pictures
# loaded. What each asks the site at the second start, as the access log shows it (printed below
# the figures):
#   this program  the list page, then the album page, both with validators and both answered 304
#                 Not Modified, on one connection: three round trips with TCP's handshake. No
#                 picture: all 17 come from the cache, fresh by Last-Modified.
#   Chromium      the album page, answered 304, on one connection; no picture.
# With pages a few minutes old (fresh for a tenth of that) neither asks anything at all.
# First visit: this program with an empty cache folder against the same with "cache-size = 0",
# each from exec to "相册 20001" (pages, then 17 pictures, over the link).
# Each figure is the median of 3 samples (by default), each in folders of its own; the ratios are
# this program against Chromium (aim: at most 1x) and cached against uncached (aim: at most 1.05x).
#
# How the times are read. This program: its window title carries the status line ("个性头像浏览 -
# 相册 20001", set in the same call), and bench/status_title.py takes the moment the X server
# reports that title, event driven, started before the exec; the program runs under Xvfb as for a
# user (no accessibility bridge: Chromium has none to pay for either), with "prefetch = no" so that
# it asks for nothing past the album, as Chromium does not, on a D-Bus session bus of the run's
# own. Chromium: bench/chromium_load_time.js reads the page's navigation timing (the load event
# and navigation start, to the epoch), and connects only 8 s after the launch, when the load is
# long over: its own start (node, puppeteer-core) would otherwise take the CPU from the page.
# Each program run has HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_STATE_HOME and XDG_DATA_HOME
# of its own under the work folder, kept from the first start to the second.
#
# Installs nginx and chromium (Debian) and puppeteer-core (npm, into ~/.cache/gallery-browser-
# bench) when missing. Everything listens on 127.0.0.1 only, on ports the kernel picks; everything
# started is stopped on exit; after the installs the run is stopped after 2 minutes plus 1 a
# sample (5 minutes with the default 3) whatever happens. When nginx or Chromium cannot be
# installed or started, the figures that need it print "not measured" and the script exits 0;
# it exits 1 when this program does not show the album.
#
# Environment:
#   RESTART_COMPARE_SAMPLES=N   samples of each figure (default 3)
#   RESTART_COMPARE_APP=PATH    the program to measure (default build/release/app/gallery-browser)
#   RESTART_COMPARE_KEEP=1      keep the work folder: the access log (site/.h2_site/access.log),
#                               every home and profile, the programs' output, and runs.txt, a
#                               line a run: its folder, exec time, access log lines, figure (ms)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
bench=$repo/bench
build=$repo/build/release
app_program=${RESTART_COMPARE_APP:-$build/app/gallery-browser}
pictures_program=$build/bench/album_pictures
samples=${RESTART_COMPARE_SAMPLES:-3}
[[ "$samples" =~ ^[1-9]$ ]] || { echo "RESTART_COMPARE_SAMPLES: 1 to 9" >&2; exit 2; }
time_limit=$((120 + 60 * samples))
rtt=200
first_album=20001
albums=2
caption='个性头像浏览'
chromium_settle=8  # seconds from Chromium's launch to the helper's connection

# die, fail, the time limit, Xvfb, the site, Chromium and puppeteer-core.
source "$bench/compare_lib.sh"

# Prints the lines for figures that could not be measured, for the reason $1, and ends the run
# without failing it.
not_measured() {
  echo "RestartWarmCache: not measured ($1)"
  echo "FirstVisitCacheCost: not measured ($1)"
  exit 0
}

if [ -z "${RESTART_COMPARE_UNDER_LIMIT:-}" ]; then
  require_build "$app_program" "$pictures_program"
  (install_debian_packages nginx) || not_measured "nginx could not be installed"
  # Without Chromium the program's own figures are still measured.
  no_chromium=
  if ! (install_debian_packages chromium); then
    no_chromium="Chromium could not be installed"
  elif ! { command -v node && command -v npm; } >/dev/null && ! (install_debian_packages nodejs npm)
  then
    no_chromium="node could not be installed"
  elif ! install_puppeteer; then
    no_chromium="puppeteer-core could not be installed"
  fi
  # The measuring part runs under a time limit.
  RESTART_COMPARE_UNDER_LIMIT=1 RESTART_COMPARE_NO_CHROMIUM=$no_chromium \
    exec_under_time_limit "$time_limit" "$@"
fi
no_chromium=${RESTART_COMPARE_NO_CHROMIUM:-}

# The machine's proxy settings would send the requests for the loopback servers elsewhere; a
# refusal at start-up would wait in a window for a click.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
export GALLERY_BROWSER_NO_DIALOG=1

work=$(mktemp -d /tmp/restart-compare.XXXXXX)
site_dir=$work/site
bus=
app=
watcher=
cleanup() {
  set +e
  # shellcheck disable=SC2086  # those not running are empty and drop out
  stop_processes $app $watcher $chromium
  stop_sites
  # shellcheck disable=SC2086
  stop_processes $xvfb $bus
  finish_work_folder "${RESTART_COMPARE_KEEP:-}"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# An X display and a D-Bus session bus of the run's own, and an XDG_RUNTIME_DIR: without a bus
# address, libdbus would start a bus itself that outlives the run.
start_display_and_bus() {
  local fifo=$work/bus.fifo address=''
  start_xvfb
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  mkfifo "$fifo"
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" \
    --print-address=3 3>"$fifo" >"$work/bus.log" 2>&1 &
  bus=$!
  read -r -t 30 address <"$fifo" || true
  [[ "$address" == unix:* ]] || fail "no D-Bus session bus"
  export DBUS_SESSION_BUS_ADDRESS=$address
}

# The list page and album pages, their pictures on picture server $1, written anew: their
# Last-Modified is now.
write_pages() {
  write_album_pages "$site_dir" "$1" "$first_album" $((first_album + albums - 1))
}

# Milliseconds from $1 to $2, both seconds since the epoch.
ms_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) * 1000 }'; }

# The median of the numbers in "$@" (the lower of the middle two for an even count).
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# What the access log's lines $1 + 1 … $2 asked, in one line: each page with its answer in the
# order asked, then the pictures counted by answer, and the connections used.
requests_between() {
  sed -n "$(($1 + 1)),$2p" "$log" | awk '
    $3 == "site" { pages = pages (pages == "" ? "" : ", ") $4 " " $8 }
    $3 == "pictures" { ++pictures[$4] }
    { connections[$3 " " $7] = 1 }
    END {
      line = pages == "" ? "no page" : pages
      n = 0
      for (status in pictures) {
        line = line ", " pictures[status] " pictures " status
        n += pictures[status]
      }
      if (n == 0) line = line ", no picture"
      c = 0
      for (k in connections) ++c
      print line " (" c " connection" (c == 1 ? "" : "s") ")"
    }'
}

# Milliseconds from $3 (seconds since the epoch) to when the server sent the last answer of the
# access log's lines $1 + 1 … $2; "-" when there is none.
last_answer_ms() {
  sed -n "$(($1 + 1)),$2p" "$log" |
    awk -v t0="$3" '$1 > last { last = $1 }
      END { if (last) printf "%.0f", (last - t0) * 1000; else print "-" }'
}

# A home of its own for a run of this program, in folder $1: configuration line "$2", if any,
# beside the site's.
make_home() {
  mkdir -p "$1/home" "$1/config/gallery-browser" "$1/cache" "$1/state" "$1/data"
  printf 'site-root = %s\npicture-root = %s\nprefetch = no\n%s\n' "$site" "$pictures" "$2" \
    >"$1/config/gallery-browser/gallery-browser.conf"
}

# Starts this program with the home in folder $1, waits for album $first_album whole on screen
# and closes it with Ctrl+Q. Sets `elapsed` to the milliseconds from exec to the status line,
# `asked` to what it asked the site and `answered` to when the site sent its last answer.
run_program() {
  local folder=$1 out=$work/title.out t0 t1 from to window status=0
  # A build under way may be relinking the program: wait for it to be there again.
  wait_for "[ -x '$app_program' ]" 60 || fail "no program at $app_program"
  : >"$out"
  python3 "$bench/status_title.py" "$caption - 相册 $first_album" 60 >"$out" \
    2>>"$work/title.log" &
  watcher=$!
  wait_for "grep -q '^ready' '$out' || ! kill -0 $watcher 2>/dev/null" 10 &&
    grep -q '^ready' "$out" || fail "bench/status_title.py did not start"
  from=$(wc -l <"$log")
  t0=$EPOCHREALTIME
  HOME=$folder/home XDG_CONFIG_HOME=$folder/config XDG_CACHE_HOME=$folder/cache \
    XDG_STATE_HOME=$folder/state XDG_DATA_HOME=$folder/data QT_QPA_PLATFORM=xcb \
    "$app_program" >>"$work/app.log" 2>&1 &
  app=$!
  wait "$watcher" || status=$?
  watcher=
  [ "$status" -eq 0 ] || fail "the program did not show album $first_album whole within 60 s"
  t1=$(tail -1 "$out")
  elapsed=$(ms_between "$t0" "$t1")
  # As a person looks at the album before closing: the cache's writes, off the window thread,
  # end meanwhile.
  sleep 1
  to=$(wc -l <"$log")
  asked=$(requests_between "$from" "$to")
  answered=$(last_answer_ms "$from" "$to" "$t0")
  echo "${folder##*/} $t0 $((from + 1)) $to $elapsed" >>"$work/runs.txt"
  window=$(xdotool search --onlyvisible --name "^$caption" 2>/dev/null | head -1)
  [ -n "$window" ] || fail "no window to close"
  xdotool windowfocus "$window" key ctrl+q
  wait_for "! kill -0 $app 2>/dev/null" 30 || fail "the program did not end after Ctrl+Q"
  status=0
  wait "$app" || status=$?
  app=
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# Starts Chromium with the album page's address and profile folder $1; waits for the page's load
# event and closes it. Sets `elapsed` (launch to load event, ms), `navigation` (launch to the
# navigation's start, ms), `asked` and `answered`; sets no_chromium when Chromium did not start
# or load the page.
run_chromium() {
  local folder=$1 url=$site/gexing/$first_album.html t0 out from to endpoint status=0
  mkdir -p "$folder/home"
  rm -f "$folder/profile/DevToolsActivePort"  # the first start's, naming a port closed since
  from=$(wc -l <"$log")
  t0=$EPOCHREALTIME
  HOME=$folder/home XDG_CONFIG_HOME=$folder/home/.config XDG_CACHE_HOME=$folder/home/.cache \
    start_chromium "$folder/profile" "$url" >>"$work/chromium.log" 2>&1
  sleep "$chromium_settle"
  if ! endpoint=$(chromium_endpoint "$folder/profile"); then
    stop_chromium
    no_chromium="Chromium did not start"
    return 0
  fi
  if ! out=$(run_puppeteer chromium_load_time.js "$endpoint" "$url" 2>"$work/node.err"); then
    stop_chromium
    no_chromium="Chromium did not load the album: $(grep -m1 -E 'Error|\.js:' "$work/node.err")"
    return 0
  fi
  wait_for "! kill -0 $chromium 2>/dev/null" 30 || fail "Chromium did not close"
  wait "$chromium" || status=$?
  chromium=
  [ "$status" -eq 0 ] || echo "restart_compare.sh: Chromium ended with status $status" >&2
  local at start late
  read -r at start late <<<"$out"
  elapsed=$(awk -v a="$t0" -v b="$at" 'BEGIN { printf "%.0f", b - a * 1000 }')
  navigation=$(awk -v a="$t0" -v b="$start" 'BEGIN { printf "%.0f", b - a * 1000 }')
  [ "$late" = after ] ||
    echo "restart_compare.sh: Chromium loaded the page only after the helper connected" >&2
  to=$(wc -l <"$log")
  asked=$(requests_between "$from" "$to")
  answered=$(last_answer_ms "$from" "$to" "$t0")
  echo "${folder##*/} $t0 $((from + 1)) $to $elapsed" >>"$work/runs.txt"
}

# The lines in "$@" once each, with "(N of M samples)" after those not in every sample.
distinct() {
  printf '%s\n' "$@" | sort | uniq -c | sort -rn |
    awk -v total=$# '{
      n = $1
      sub(/^ *[0-9]+ /, "")
      print $0 (n == total ? "" : " (" n " of " total " samples)")
    }'
}

# Records the last run's figures under name $1: its time, when the site's last answer went and
# what it asked.
declare -A times answers requests
record() {
  times[$1]+=" $elapsed"
  answers[$1]+=" $answered"
  requests[$1]+="$asked"$'\n'
}

# Prints the details of figure $1 ($2 says what its requests were).
details() {
  local name=$1 lines=()
  echo "    samples${times[$name]} ms; the site's last answer sent at${answers[$name]} ms"
  mapfile -t lines < <(printf '%s' "${requests[$name]}")
  echo "    $2:"
  distinct "${lines[@]}" | sed 's/^/      /'
}

main() {
  local i folder kind built
  built=$(stat -c %Y "$app_program")
  mkdir -p "$site_dir"
  "$pictures_program" "$site_dir" photos "$first_album" "$albums" || fail "could not write photos"
  touch -d '30 days ago' "$site_dir"/*.jpg
  start_site "$site_dir" "$rtt" http 2>>"$work/site.log" ||
    not_measured "bench/h2_site.sh could not start nginx"
  start_display_and_bus
  for i in $(seq 1 "$samples"); do
    echo "Sample $i of $samples ..." >&2
    # Restart: the pages change just before the first start (see the header).
    folder=$work/program-$i
    make_home "$folder" ""
    write_pages "$pictures"
    run_program "$folder"
    run_program "$folder"
    record program
    if [ -z "$no_chromium" ]; then
      write_pages "$pictures"
      run_chromium "$work/chromium-$i"
      [ -n "$no_chromium" ] || run_chromium "$work/chromium-$i"
      [ -n "$no_chromium" ] || { record chromium; navigations+=" $navigation"; }
    fi
    # First visit, in turn first with and without the cache.
    for kind in $([ $((i % 2)) -eq 1 ] && echo "cached uncached" || echo "uncached cached"); do
      folder=$work/first-$kind-$i
      make_home "$folder" "$([ "$kind" = cached ] || echo "cache-size = 0")"
      run_program "$folder"
      record "$kind"
    done
  done

  local program_ms chromium_ms
  [ "$(stat -c %Y "$app_program" 2>/dev/null)" = "$built" ] ||
    echo "restart_compare.sh: the program was rebuilt during the run: its figures mix builds" >&2
  # shellcheck disable=SC2086  # the lists split into their numbers
  program_ms=$(median ${times[program]})
  echo "Restart with a warm cache, $rtt ms round trip, photos over http: from the second start's" \
    "exec to album $first_album whole (median of $samples):"
  if [ -n "$no_chromium" ]; then
    echo "RestartWarmCache: $program_ms ms; not measured against Chromium ($no_chromium)"
  else
    # shellcheck disable=SC2086
    chromium_ms=$(median ${times[chromium]})
    awk -v p="$program_ms" -v c="$chromium_ms" 'BEGIN {
      printf "RestartWarmCache: %d ms, %.2fx the time of Chromium (%d ms; aim: at most 1x)\n",
        p, p / c, c }'
  fi
  echo "  this program:"
  details program "asked at the second start"
  if [ -z "$no_chromium" ]; then
    echo "  Chromium (the navigation starting at$navigations ms):"
    details chromium "asked at the second start"
  fi
  echo "First visit, from exec to album $first_album whole: an empty cache folder against" \
    "cache-size = 0 (median of $samples):"
  # shellcheck disable=SC2086
  awk -v a="$(median ${times[cached]})" -v b="$(median ${times[uncached]})" 'BEGIN {
    printf "FirstVisitCacheCost: %d ms, %.2fx the time without the disk cache (%d ms; " \
      "aim: at most 1.05x)\n", a, a / b, b }'
  echo "  with the cache:"
  details cached asked
  echo "  with cache-size = 0:"
  details uncached asked
}

navigations=
main
