#!/usr/bin/env bash
# The program's peak memory with an album of 17 JPEGs of 60 MB each on screen and the next album,
# alike, fetched ahead: 36 pictures, 2.2 GB, from nginx behind the delay proxy at a 50 ms round
# trip (bench/h2_site.sh, http). Each picture is 6356 x 4767 pixels of fine grain at quality 100
# (build/release/bench/big_picture). Two runs of the program, each with folders of its own:
#   disk cache    as it runs by default (cache-size 512 MB): pictures past 1 MB go into the cache's
#                 folder as they arrive and are held mapped from there.
#   cache-size 0  no disk cache: pictures past 1 MB go into files of no name, held mapped.
# The figure is the program's peak resident memory (VmHWM of /proc/PID/status) once the site has
# answered every picture of both albums and the program has stopped using the processor (its
# decodes are over), each against the aim of 400 MB. Holding every picture's bytes in memory, as
# the program did before, its peak here was 2.1 GB.
#
#   bash bench/big_album_memory.sh        (as root the first time, after a release build)
#
# Installs nginx (Debian) when missing. Listens on 127.0.0.1 only; everything started is stopped on
# exit; the run is stopped after 5 minutes whatever happens. Without nginx it prints "not
# measured" and exits 0; it exits 1 when the program does not load the albums.
#
# Environment:
#   BIG_ALBUM_APP=PATH   the program to measure (default build/release/app/gallery-browser)
#   BIG_ALBUM_KEEP=1     keep the work folder (access log, homes, the program's output)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
bench=$repo/bench
build=$repo/build/release
app_program=${BIG_ALBUM_APP:-$build/app/gallery-browser}
picture_program=$build/bench/big_picture
rtt=50
pictures_each=18  # picture sources on each album page

source "$bench/compare_lib.sh"

if [ -z "${BIG_ALBUM_UNDER_LIMIT:-}" ]; then
  require_build "$app_program" "$picture_program"
  (install_debian_packages nginx) || {
    echo "BigAlbumPeakRss: not measured (nginx could not be installed)"
    exit 0
  }
  BIG_ALBUM_UNDER_LIMIT=1 exec_under_time_limit 300 "$@"
fi

unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
export GALLERY_BROWSER_NO_DIALOG=1

work=$(mktemp -d /tmp/big-album-memory.XXXXXX)
site_dir=$work/site
app=
cleanup() {
  set +e
  # shellcheck disable=SC2086  # empty when not running
  stop_processes $app
  stop_sites
  finish_work_folder "${BIG_ALBUM_KEEP:-}"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

mkdir -p "$site_dir"
"$picture_program" "$work/big.jpg" 60 || fail "could not write the picture"
for album in 1 2; do
  for n in $(seq 1 "$pictures_each"); do ln "$work/big.jpg" "$site_dir/$album-$n.jpg"; done
done
start_site "$site_dir" "$rtt" http 2>>"$work/site.log" || fail "the site did not start"
write_album_pages "$site_dir" "$pictures" 1 2

# Pictures the site has answered whole so far.
pictures_answered() { awk '$3 == "pictures" && $4 == 200 { ++n } END { print n + 0 }' "$log"; }

# The processor time the process $1 has used, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo gone; }

# Whether the process $1 used no processor time over the last second.
idle_for_a_second() {
  local before
  before=$(cpu_ticks "$1")
  sleep 1
  [ "$(cpu_ticks "$1")" = "$before" ]
}

# Runs the program with configuration line "$2" in folder $1, until both albums are loaded and
# decoded; sets `peak` to its peak resident memory in MB.
run_program() {
  local folder=$1 from
  mkdir -p "$folder/home" "$folder/config/gallery-browser" "$folder/cache" "$folder/state"
  printf 'site-root = %s\npicture-root = %s\nprefetch = yes\n%s\n' "$site" "$pictures" "$2" \
    >"$folder/config/gallery-browser/gallery-browser.conf"
  from=$(pictures_answered)
  HOME=$folder/home XDG_CONFIG_HOME=$folder/config XDG_CACHE_HOME=$folder/cache \
    XDG_STATE_HOME=$folder/state XDG_RUNTIME_DIR=$folder QT_QPA_PLATFORM=offscreen \
    "$app_program" >>"$work/app.log" 2>&1 &
  app=$!
  # The album shown and the one ahead: 17 pictures each, or all 18 sources.
  wait_for "[ \$((\$(pictures_answered) - from)) -ge 34 ] || ! kill -0 $app 2>/dev/null" 240 ||
    fail "the site did not answer the pictures of both albums within 240 s"
  kill -0 "$app" 2>/dev/null || fail "the program ended"
  wait_for "idle_for_a_second $app" 60 || fail "the program did not settle"
  peak=$(awk '$1 == "VmHWM:" { printf "%.0f", $2 / 1024 }' "/proc/$app/status")
  stop_processes "$app"
  app=
}

run_program "$work/cached" ""
cached=$peak
run_program "$work/uncached" "cache-size = 0"
uncached=$peak
awk -v c="$cached" -v u="$uncached" 'BEGIN {
  printf "BigAlbumPeakRss: %d MB with the disk cache, %.2fx the aim of 400 MB\n", c, c / 400
  printf "BigAlbumPeakRss: %d MB without a disk cache, %.2fx the aim of 400 MB\n", u, u / 400
}'
