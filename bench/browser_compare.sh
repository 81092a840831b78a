#!/usr/bin/env bash
# Side by side with a browser: this program and Chromium step through the same albums, served by
# nginx through a delay proxy that models a link (bench/h2_site.sh), and the server's access log
# says how long each warm album took: from the album page's request to the last of its pictures
# sent, with the connections of the album before still open and nothing of the album cached.
#
#   bash bench/browser_compare.sh        (as root, after a release build)
#
# Rows: 50 ms round trip with avatars over http and https, and 200 ms with photos over http and
# https; https is HTTP/2 where the client offers it (ALPN). The album set: a list page and albums
# of 18 picture sources each, pictures written by build/release/bench/album_pictures (avatars
# 320 x 280, 6 to 9 KB; photos 1280 x 960, about 270 KB). This program asks for sources 2 to 18,
# Chromium for all 18. Each client sees album 1, then steps to albums 2 to 1 + SAMPLES; the table
# gives the median span of those, in milliseconds and in round trips.
#
# This program: the release build under Xvfb, Right pressed (xdotool) for each next album. Over
# https it trusts the test CA through its usual system store: it runs in a mount namespace of its
# own in which the system bundle with the test CA added is mounted over
# /etc/ssl/certs/ca-certificates.crt, so nothing outside that process changes. Chromium:
# /usr/bin/chromium, headless, a fresh profile each row and the test CA in an NSS database of its
# own home folder, driven by puppeteer-core (bench/chromium_albums.js). Both wait 0.5 s + 2 RTT
# after an album's last picture before stepping on, time to receive and paint it.
#
# Installs nginx, chromium and libnss3-tools (Debian) and puppeteer-core (npm, into
# ~/.cache/gallery-browser-bench) when missing. Everything listens on 127.0.0.1 only, on ports the
# kernel picks; everything started is stopped on exit; after the installs the run is stopped
# after 2 minutes plus 1 a sample (5 minutes with the default 3) whatever happens.
#
# Environment:
#   BROWSER_COMPARE_PREFETCH_KEY=1  write "prefetch = no" into the program's configuration file,
#                                   for a program that would otherwise fetch the next album ahead
#                                   (it would then ask for nothing when the key is pressed)
#   BROWSER_COMPARE_SAMPLES=N       measured albums per row and client (default 3)
#   BROWSER_COMPARE_APP=PATH        the program to measure (default build/release/app/gallery-browser)
#   BROWSER_COMPARE_KEEP=1          keep the work folder (access logs, program and browser output)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
bench=$repo/bench
build=$repo/build/release
app_program=${BROWSER_COMPARE_APP:-$build/app/gallery-browser}
pictures_program=$build/bench/album_pictures
samples=${BROWSER_COMPARE_SAMPLES:-3}
[[ "$samples" =~ ^[1-9][0-9]?$ ]] || { echo "BROWSER_COMPARE_SAMPLES: 1 to 99" >&2; exit 2; }
time_limit=$((120 + 60 * samples))
first_album=20001
window_title='个性头像浏览'
rows=("50 http avatars" "50 https avatars" "200 http photos" "200 https photos")

# die, fail, the time limit, Xvfb, the site, Chromium and puppeteer-core.
source "$bench/compare_lib.sh"

if [ -z "${BROWSER_COMPARE_UNDER_LIMIT:-}" ]; then
  require_build "$app_program" "$pictures_program"
  install_debian_packages nginx chromium libnss3-tools
  command -v node >/dev/null && command -v npm >/dev/null || install_debian_packages nodejs npm
  install_puppeteer || die "could not install puppeteer-core"
  # The measuring part runs under a time limit.
  BROWSER_COMPARE_UNDER_LIMIT=1 exec_under_time_limit "$time_limit" "$@"
fi

work=$(mktemp -d /tmp/browser-compare.XXXXXX)
app=
cleanup() {
  set +e
  # shellcheck disable=SC2086  # those not running are empty and drop out
  stop_processes $app $chromium $xvfb
  stop_sites
  finish_work_folder "${BROWSER_COMPARE_KEEP:-}"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The system's CA bundle with the test CA added, for the program over https.
write_ca_bundle() {
  cat /etc/ssl/certs/ca-certificates.crt "$work/ca/ca.pem" >"$work/ca-bundle.crt"
}

# An NSS database in Chromium's home folder that trusts the test CA for servers.
trust_ca_in_chromium() {
  local db=$work/chromium-home/.pki/nssdb
  [ -e "$db/cert9.db" ] && return 0
  mkdir -p "$db"
  certutil -d "sql:$db" -N --empty-password
  certutil -d "sql:$db" -A -t "C,," -n "Gallery browser benchmark test CA" -i "$work/ca/ca.pem"
}

# How many of album $2's pictures the access log $1 shows answered after line $3.
pictures_served() {
  tail -n +"$(($3 + 1))" "$1" | grep -c " pictures 200 .* /$2-[0-9]*\.jpg$" || true
}

# Runs this program against the site ($1 RTT, $2 scheme, $3 site, $4 pictures, $5 access log):
# waits for album 1, then presses Right for each next album and waits for its 17 pictures.
run_program() {
  local rtt=$1 scheme=$2 site=$3 pictures=$4 log=$5 home=$work/home-$row from album
  mkdir -p "$home/.config/gallery-browser" "$home/Desktop"
  : >"$home/.config/gallery-browser/gallery-browser.conf"
  if [ "${BROWSER_COMPARE_PREFETCH_KEY:-}" = 1 ]; then
    echo "prefetch = no" >"$home/.config/gallery-browser/gallery-browser.conf"
  fi
  local launcher=()
  if [ "$scheme" = https ]; then
    write_ca_bundle
    launcher=(unshare --mount --propagation private
      sh -c 'mount --bind "$1" /etc/ssl/certs/ca-certificates.crt && shift && exec "$@"' sh
      "$work/ca-bundle.crt")
  fi
  from=$(wc -l <"$log")
  HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=xcb "${launcher[@]}" "$app_program" \
    --site-root "$site" --picture-root "$pictures" >"$work/app.log" 2>&1 &
  app=$!
  local settle
  settle=$(awk -v rtt="$rtt" 'BEGIN { print 0.5 + 2 * rtt / 1000 }')
  for album in $(seq "$first_album" $((first_album + samples))); do
    if [ "$album" -gt "$first_album" ]; then
      sleep "$settle"  # the last picture reaches the window and is painted
      xdotool windowfocus --sync "$window" key Right
    fi
    wait_for "[ \$(pictures_served '$log' $album $from) -ge 17 ] || ! kill -0 $app 2>/dev/null" 60 ||
      fail "the program did not show album $album within 60 s"
    kill -0 "$app" 2>/dev/null || fail "the program ended before it showed album $album"
    if [ "$album" -eq "$first_album" ]; then
      wait_for "xdotool search --onlyvisible --name '$window_title' >/dev/null 2>&1" 30 ||
        fail "no window"
      window=$(xdotool search --onlyvisible --name "$window_title" | head -1)
    fi
  done
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=
}

# Steps Chromium through the same albums ($1 RTT, $2 site).
run_chromium() {
  local rtt=$1 site=$2 profile=$work/chromium-$row urls=() album endpoint
  for album in $(seq "$first_album" $((first_album + samples))); do
    urls+=("$site/gexing/$album.html")
  done
  HOME=$work/chromium-home start_chromium "$profile" about:blank >"$work/chromium.log" 2>&1
  endpoint=$(chromium_endpoint "$profile") || fail "Chromium did not start"
  run_puppeteer chromium_albums.js "$endpoint" $((500 + 2 * rtt)) "${urls[@]}" \
    2>"$work/node.log" || fail "Chromium did not load the albums"
  stop_chromium
}

# Of the album_spans.py lines on stdin, the median album's "SPAN_MS PICTURES CONNECTIONS PROTOCOL"
# (the lower of the middle two for an even count) and all spans, in increasing order.
median_span() {
  sort -n -k2 | awk '{ line[NR] = $0; all = all (NR > 1 ? "," : "") $2 }
    END { split(line[int((NR + 1) / 2)], f, " "); print f[2], f[3], f[4], f[5], all }'
}

# Measures one row: $1 RTT in ms, $2 scheme, $3 kind. Appends its figures to $work/results.
measure_row() {
  local rtt=$1 scheme=$2 kind=$3 dir=$work/site-$row site pictures log from middle end
  mkdir -p "$dir"
  ln "$work/$kind"/*.jpg "$dir/"
  start_site "$dir" "$rtt" "$scheme" || fail "the site did not start"
  write_album_pages "$dir" "$pictures" "$first_album" $((first_album + samples))
  [ "$scheme" = http ] || trust_ca_in_chromium
  from=$(wc -l <"$log")
  run_program "$rtt" "$scheme" "$site" "$pictures" "$log"
  middle=$(wc -l <"$log")
  run_chromium "$rtt" "$site"
  end=$(wc -l <"$log")
  local albums program chromium
  mapfile -t albums < <(seq $((first_album + 1)) $((first_album + samples)))
  program=$(python3 "$bench/album_spans.py" "$log" $((from + 1)) "$middle" "${albums[@]}") ||
    fail "no span for the program"
  chromium=$(python3 "$bench/album_spans.py" "$log" $((middle + 1)) "$end" "${albums[@]}") ||
    fail "no span for Chromium"
  echo "$rtt $scheme $kind $(median_span <<<"$program") $(median_span <<<"$chromium")" \
    >>"$work/results"
  "$bench/h2_site.sh" stop "$dir"
}

print_table() {
  awk '
    BEGIN {
      print "| RTT | scheme | kind | this program | Chromium | ratio |"
      print "|---|---|---|---|---|---|"
    }
    {
      printf "| %d ms | %s | %s | %d ms, %.1f RTT | %d ms, %.1f RTT | %.2f× |\n",
        $1, $2, $3, $4, $4 / $1, $9, $9 / $1, $4 / $9
      detail[NR] = sprintf("%d ms %s %s: this program %d pictures on %d connections (%s), " \
        "spans %s ms; Chromium %d pictures on %d connections (%s), spans %s ms",
        $1, $2, $3, $5, $6, $7, $8, $10, $11, $12, $13)
    }
    END { print ""; for (i = 1; i <= NR; ++i) print detail[i] }' "$work/results"
}

main() {
  local kind row=0 line rtt scheme
  for kind in avatars photos; do
    mkdir -p "$work/$kind"
    "$pictures_program" "$work/$kind" "$kind" "$first_album" $((samples + 1)) ||
      fail "could not write the $kind"
  done
  start_xvfb
  for line in "${rows[@]}"; do
    row=$((row + 1))
    read -r rtt scheme kind <<<"$line"
    echo "Measuring $rtt ms, $scheme, $kind ..." >&2
    measure_row "$rtt" "$scheme" "$kind"
  done
  echo "Warm album span, median of $samples albums, from the album page's request to the last" \
    "of its pictures sent, at the server:"
  print_table
}

main
