# Shared by the scripts that measure this program beside another client (browser_compare.sh,
# restart_compare.sh, save_compare.sh): their messages, the release build they need, the time
# limit they measure under, their work folder, Xvfb, the site of album pages they serve through
# bench/h2_site.sh, and a headless Chromium driven through puppeteer-core. Also sources
# install_packages.sh (install_debian_packages, wait_for).
#
# Source it once `bench` names the bench folder. The functions that need the work folder (fail,
# finish_work_folder, start_xvfb, start_site) read `work`, set by the script; the script reads
# what the functions set, hence the shellcheck line. Messages start with the script's file name.
# shellcheck shell=bash disable=SC2034,SC2154

script_name=${0##*/}
node_dir=${XDG_CACHE_HOME:-$HOME/.cache}/gallery-browser-bench
puppeteer_version=24.43.1  # the last line that runs on Debian 12's node 20

# What the functions below started, for the script's cleanup: Xvfb's and Chromium's process ids
# (empty when none runs) and the folders of the sites started.
xvfb=
chromium=
sites=()

# Prints message "$*" and ends the script with status 1.
die() {
  echo "$script_name: $*" >&2
  exit 1
}

source "$bench/install_packages.sh"

# Like die, after the last lines of each log in the work folder: what the programs said.
fail() {
  echo "$script_name: $*" >&2
  local file
  for file in "$work"/*.log; do
    [ -s "$file" ] && { echo "--- ${file##*/}" >&2; tail -5 "$file" >&2; }
  done
  exit 1
}

# Ends the script unless the release build's programs in "$@" are there.
require_build() {
  local program
  for program in "$@"; do
    [ -x "$program" ] || die "build first: cmake --preset release && cmake --build --preset release"
  done
}

# Runs the script again with the arguments "${@:2}", stopped after $1 seconds whatever happens;
# does not return. timeout signals the whole process group, so nothing the run started outlives
# it. The caller marks the second run in its environment so that it measures rather than coming
# here again: `NAME_UNDER_LIMIT=1 exec_under_time_limit SECONDS "$@"`.
exec_under_time_limit() {
  exec timeout -k 10 "$1" bash "$bench/$script_name" "${@:2}"
}

# Ends the processes whose ids are in "$@" and waits for them, all signalled before the first is
# waited for; those already gone are passed over.
stop_processes() {
  local pid
  for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
  for pid in "$@"; do wait "$pid" 2>/dev/null || true; done
}

# Removes the work folder, or keeps it and says where when $1 (the script's ..._KEEP) is 1.
finish_work_folder() {
  if [ "$1" = 1 ]; then
    echo "$script_name: kept $work" >&2
  else
    rm -rf "$work"
  fi
}

# Starts an X server of the run's own and sets DISPLAY to it; its number is the one the server
# found free (-displayfd), so nothing has to guess one.
start_xvfb() {
  local fifo=$work/xvfb.fifo number=
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  read -r -t 30 number <"$fifo" || true
  [[ "$number" =~ ^[0-9]+$ ]] || fail "Xvfb did not start"
  export DISPLAY=":$number"
}

# Serves folder $1 with bench/h2_site.sh, $2 ms round trip, over scheme $3; https sites sign with
# one test CA in $work/ca, so that a client trusts it once for all of them. Sets site and pictures
# (the --site-root and --picture-root) and log (the access log); status 1 when the site did not
# start.
start_site() {
  local out
  sites+=("$1")
  out=$(H2_SITE_CA_DIR=$work/ca "$bench/h2_site.sh" start "$1" "$2" "$3") || return 1
  read -r site pictures _ log <<<"$out"
}

# Stops every site start_site started (one stopped already, or never started, is passed over).
stop_sites() {
  local dir
  for dir in "${sites[@]}"; do "$bench/h2_site.sh" stop "$dir"; done
}

# Writes the pages of albums $3 to $4 into site folder $1, their pictures on picture server $2: a
# list page naming the albums and an album page of 18 picture sources each (ALBUM-1.jpg to
# ALBUM-18.jpg, as build/release/bench/album_pictures names them), ASCII in UTF-8, as the site
# writes them.
write_album_pages() {
  local dir=$1 picture_root=$2 first=$3 last=$4 album n
  mkdir -p "$dir/gexingqqziyuan/touxiang" "$dir/gexing"
  {
    printf '<html><head><meta charset="utf-8"><link rel="icon" href="data:,">'
    printf '<title>Albums</title></head>\r\n<body><ul>\r\n'
    for album in $(seq "$first" "$last"); do
      printf '<li> <a href="/gexing/%s.html" title="Album %s">Album %s</a></li>\r\n' \
        "$album" "$album" "$album"
    done
    printf '</ul></body></html>\r\n'
  } >"$dir/gexingqqziyuan/touxiang/index.html"
  for album in $(seq "$first" "$last"); do
    {
      printf '<html><head><meta charset="utf-8"><link rel="icon" href="data:,">'
      printf '<title>Album %s</title></head>\r\n<body>\r\n' "$album"
      for n in $(seq 1 18); do
        printf '<p><img src="%s%s-%s.jpg"/></p>\r\n' "$picture_root" "$album" "$n"
      done
      printf '</body></html>\r\n'
    } >"$dir/gexing/$album.html"
  done
}

# Installs puppeteer-core $puppeteer_version into $node_dir unless it is there; npm's status.
install_puppeteer() {
  local installed
  installed=$(node -p "require('$node_dir/node_modules/puppeteer-core/package.json').version" \
    2>/dev/null || true)
  [ "$installed" = "$puppeteer_version" ] && return 0
  echo "Installing puppeteer-core $puppeteer_version into $node_dir" >&2
  mkdir -p "$node_dir"
  npm install --prefix "$node_dir" --no-audit --no-fund --silent \
    "puppeteer-core@$puppeteer_version" >&2
}

# Starts Chromium, headless, with profile folder $1 and page $2, its DevTools port on 127.0.0.1
# where the kernel picks; sets chromium. The caller gives it its home (HOME=... start_chromium)
# and its output (a redirection). The flags keep it to what the page asks for: no QUIC (the site
# is TCP behind the delay proxy), no first-run page, background fetches, updates or sync.
start_chromium() {
  /usr/bin/chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$1" --remote-debugging-address=127.0.0.1 --remote-debugging-port=0 "$2" &
  chromium=$!
}

# Prints the DevTools address of the Chromium started with profile folder $1 once it has written
# it (up to 30 s); status 1 when Chromium ended or did not write it. A port file from an earlier
# start of the same profile must be removed before that start.
chromium_endpoint() {
  local port_file=$1/DevToolsActivePort
  wait_for "grep -qs '^/devtools/' '$port_file' || ! kill -0 $chromium 2>/dev/null" 30 &&
    grep -qs '^/devtools/' "$port_file" || return 1
  echo "ws://127.0.0.1:$(sed -n 1p "$port_file")$(sed -n 2p "$port_file")"
}

# Ends the Chromium that start_chromium started, if it still runs.
stop_chromium() {
  kill "$chromium" 2>/dev/null || true
  wait "$chromium" 2>/dev/null || true
  chromium=
}

# Runs bench/$1 with the arguments "${@:2}" under node, with the puppeteer-core that
# install_puppeteer installed.
run_puppeteer() {
  NODE_PATH=$node_dir/node_modules node "$bench/$1" "${@:2}"
}
