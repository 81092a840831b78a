#!/usr/bin/env bash
# Saving many albums, side by side: this program's --save, gallery-dl and the link's floor (the
# curl command-line tool) each save the first 20 albums of the demo site over a modelled link of
# 50 ms round trip, from the same server through the same delay proxy, and the script prints the
# median wall time of each and their ratios.
#
#   bash bench/save_compare.sh        (as root the first time, after a release build)
#
# The site: a copy of build/release/tools/gallery-demo-site's list page, first 20 album pages and
# their pictures, taken from it directly, served by nginx behind bench/delay_proxy.py
# (bench/h2_site.sh, over http). A copy, because the demo site writes its own picture server's
# port into its album pages, and a relay that passes the bytes untouched cannot change that: the
# pictures would be fetched around the modelled link. In the copy the album pages name the
# delayed picture server instead, and that is the only change.
#
# The three, each writing into a folder of its own, emptied before each run so that nothing is
# skipped as already there:
#   this program  --save FIRST-LAST --to DIR: up to 3 albums at once, 6 connections per host;
#                 sources 2 to 18 of each album page that are on the picture server, saved as
#                 DIR/<id>/<id>-NN.ext. No display; a configuration folder of its own, empty.
#   gallery-dl    Debian's, its generic extractor on the 20 album page addresses in one command,
#                 one file at a time as it does. Its generic extractor (1.25) drops the port from
#                 a page address (it reads http://127.0.0.1:PORT/gexing/ID.html as
#                 http://127.0.0.1/), so the pages are named http://gallery.test/gexing/ID.html
#                 and fetched through the site's delay proxy as an HTTP proxy for that host only
#                 (nginx answers a request in absolute form); the pictures go straight to the
#                 picture server's proxy, as the page names them. A filter keeps the sources this
#                 program saves: numbers 2 to 18, on the picture server.
#   floor         curl --parallel --parallel-max 6 --parallel-immediate over HTTP/1.1, one command:
#                 the 20 album pages, then the pictures this program saves (their addresses read
#                 beforehand from the copied pages); at most 6 transfers at once, so at most 6
#                 connections to a host, each kept for the next transfer.
# Each is run 3 times, in turn; the figures are the medians. The pictures each saved are counted
# and compared by content (MD5 of each file).
#
# Installs gallery-dl, nginx and curl (Debian) when missing. Everything listens on 127.0.0.1 only,
# on ports the kernel picks; everything started is stopped on exit; after the installs the run is
# stopped after 10 minutes whatever happens, and each command after 2.
#
# Environment:
#   SAVE_COMPARE_RUNS=N   runs of each (default 3)
#   SAVE_COMPARE_APP=PATH the program to measure (default build/release/app/gallery-browser)
#   SAVE_COMPARE_KEEP=1   keep the work folder (the copied site, the saved files, every log)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
bench=$repo/bench
build=$repo/build/release
app_program=${SAVE_COMPARE_APP:-$build/app/gallery-browser}
site_program=$build/tools/gallery-demo-site
runs=${SAVE_COMPARE_RUNS:-3}
rtt=50
albums=20
command_limit=120
[[ "$runs" =~ ^[1-9]$ ]] || { echo "SAVE_COMPARE_RUNS: 1 to 9" >&2; exit 2; }

# die, the time limit and the work folder's end.
source "$bench/compare_lib.sh"

if [ -z "${SAVE_COMPARE_UNDER_LIMIT:-}" ]; then
  require_build "$app_program" "$site_program"
  install_debian_packages gallery-dl nginx curl
  # The measuring part runs under a time limit.
  SAVE_COMPARE_UNDER_LIMIT=1 exec_under_time_limit 600 "$@"
fi

# The machine's proxy settings would send the requests for the loopback servers elsewhere.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

work=$(mktemp -d /tmp/save-compare.XXXXXX)
site=$work/site
demo=
cleanup() {
  set +e
  [ -z "$demo" ] || { kill "$demo" 2>/dev/null; wait "$demo" 2>/dev/null; }
  [ ! -d "$site/.h2_site" ] || bash "$bench/h2_site.sh" stop "$site" >/dev/null 2>&1
  finish_work_folder "${SAVE_COMPARE_KEEP:-}"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Starts the demo site on free ports; sets demo_site and demo_pictures to its addresses.
start_demo_site() {
  "$site_program" --site-port 0 --picture-port 0 >"$work/demo.log" 2>&1 &
  demo=$!
  wait_for "grep -q '^gallery-demo-site: site ' '$work/demo.log'" 30 ||
    die "the demo site did not start: $(cat "$work/demo.log")"
  local line
  line=$(grep -m1 '^gallery-demo-site: site ' "$work/demo.log")
  [[ "$line" =~ site\ (http://[^,]+),\ pictures\ (http://.+/)$ ]] ||
    die "the demo site said: $line"
  demo_site=${BASH_REMATCH[1]}
  demo_pictures=${BASH_REMATCH[2]}
}

# Prints the picture sources of album page $1 that this program saves, one a line: numbers 2 to
# 18 in the page's order, those that begin with picture root $2.
saved_sources() {
  python3 - "$1" "$2" <<'EOF'
import re, sys
page = open(sys.argv[1], "rb").read().decode("latin-1")
sources = re.findall(r'<img[^>]*?src="([^"]*)"', page, re.I)
for n, source in enumerate(sources, 1):
    if 2 <= n <= 18 and source.startswith(sys.argv[2]):
        print(source)
EOF
}

# Copies the list page, the first $albums album pages and every picture they have on the
# picture server into $site; sets ids.
copy_site() {
  local id list
  mkdir -p "$site/gexingqqziyuan/touxiang" "$site/gexing"
  list=$site/gexingqqziyuan/touxiang/index.html
  timeout --foreground 30 curl --no-progress-meter -f -o "$list" \
    "$demo_site/gexingqqziyuan/touxiang/" ||
    die "no list page from the demo site"
  mapfile -t ids < <(grep -o '/gexing/[0-9]\{5\}\.html' "$list" | head -n "$albums" |
    grep -o '[0-9]\{5\}')
  [ "${#ids[@]}" -eq "$albums" ] || die "the list page has ${#ids[@]} albums, not $albums"
  {
    for id in "${ids[@]}"; do
      printf 'url = "%s/gexing/%s.html"\noutput = "%s/gexing/%s.html"\n' \
        "$demo_site" "$id" "$site" "$id"
    done
  } >"$work/copy-pages.curl"
  timeout --foreground "$command_limit" curl --no-progress-meter -f --parallel \
    -K "$work/copy-pages.curl" ||
    die "could not copy the album pages"
  for id in "${ids[@]}"; do
    LC_ALL=C grep -o "src=\"${demo_pictures}[^\"]*\"" "$site/gexing/$id.html" |
      sed "s|^src=\"$demo_pictures||; s|\"\$||"
  done | while read -r name; do
    printf 'url = "%s%s"\noutput = "%s/%s"\n' "$demo_pictures" "$name" "$site" "$name"
  done >"$work/copy-pictures.curl"
  timeout --foreground "$command_limit" curl --no-progress-meter -f --parallel \
    -K "$work/copy-pictures.curl" ||
    die "could not copy the pictures"
}

# Points the copied album pages at picture root $1 instead of the demo site's.
repoint_pages() {
  local page
  for page in "$site"/gexing/*.html; do
    LC_ALL=C sed -i "s|$demo_pictures|$1|g" "$page"
  done
}

# Writes the floor's curl configuration: the album pages, then the pictures this program saves.
write_floor_config() {
  local id source
  {
    for id in "${ids[@]}"; do
      printf 'url = "%s/gexing/%s.html"\noutput = "pages/%s.html"\n' "$site_root" "$id" "$id"
    done
    for id in "${ids[@]}"; do
      saved_sources "$site/gexing/$id.html" "$picture_root" | while read -r source; do
        printf 'url = "%s"\noutput = "pictures/%s"\n' "$source" "${source##*/}"
      done
    done
  } >"$work/floor.curl"
  expected=$(grep -c '^output = "pictures/' "$work/floor.curl")
}

# "COUNT BYTES" of the files under $1.
count_files() {
  find "$1" -type f -printf '%s\n' 2>/dev/null | awk '{ n++; b += $1 } END { print n + 0, b + 0 }'
}

# A digest of the contents of the files under $1, whatever their names.
content_digest() {
  find "$1" -type f -exec md5sum {} + 2>/dev/null | awk '{ print $1 }' | sort | md5sum |
    cut -c1-12
}

# Runs "$@" under the command limit into log $log and sets seconds and status. --foreground
# keeps the command in this script's process group, so that a signal to the group (the outer time
# limit, Ctrl-C) ends it at once and the clean-up can run.
timed() {
  local start end
  start=${EPOCHREALTIME//[!0-9]/}
  status=0
  timeout --foreground -k 5 "$command_limit" "$@" >"$log" 2>&1 || status=$?
  end=${EPOCHREALTIME//[!0-9]/}
  seconds=$(awk -v us=$((end - start)) 'BEGIN { printf "%.3f", us / 1e6 }')
}

run_program() {
  local dir=$work/program
  rm -rf "$dir" "$work/config"
  mkdir -p "$dir" "$work/config"
  log=$work/program-$1.log
  timed env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/config" "$app_program" \
    --site-root "$site_root" --picture-root "$picture_root" --save "$save_ids" --to "$dir"
  record program "$dir" "$1"
}

run_gallery_dl() {
  local dir=$work/gallery-dl
  rm -rf "$dir"
  mkdir -p "$dir"
  log=$work/gallery-dl-$1.log
  timed env XDG_CACHE_HOME="$work/cache" gallery-dl --config-ignore -D "$dir" \
    -o "extractor.proxy={\"http://gallery.test\": \"$site_root\"}" \
    --filter "2 <= num <= 18 and imageurl.startswith('$picture_root')" \
    -i "$work/gallery-dl.urls"
  record gallery-dl "$dir" "$1"
}

run_floor() {
  local dir=$work/floor
  rm -rf "$dir"
  mkdir -p "$dir/pages" "$dir/pictures"
  log=$work/floor-$1.log
  timed sh -c 'cd "$1" && exec curl --no-progress-meter -f --http1.1 --parallel --parallel-max 6 \
    --parallel-immediate -K "$2"' sh "$dir" "$work/floor.curl"
  record floor "$dir/pictures" "$1"
}

# Appends "NAME RUN SECONDS STATUS COUNT BYTES DIGEST" for the run just ended to $work/results.
record() {
  local name=$1 dir=$2 run=$3
  echo "$name $run $seconds $status $(count_files "$dir") $(content_digest "$dir")" \
    >>"$work/results"
  if [ "$status" -ne 0 ]; then
    echo "save_compare.sh: $name, run $run: exit status $status; its last lines:" >&2
    tail -5 "$log" >&2
  fi
}

report() {
  awk -v albums="$albums" -v rtt="$rtt" -v expected="$expected" '
    function median(name,    n, i, j, t, v) {
      n = 0
      for (i = 1; i <= NR; ++i) if (who[i] == name) v[++n] = secs[i]
      for (i = 1; i <= n; ++i)
        for (j = i + 1; j <= n; ++j)
          if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    {
      who[NR] = $1; secs[NR] = $3
      runs[$1] = runs[$1] (runs[$1] == "" ? "" : " ") sprintf("%.2f", $3)
      if ($4 != 0) bad[$1] = bad[$1] " " $4
      count[$1] = $5; bytes[$1] = $6; digest[$1] = $7
    }
    END {
      p = median("program"); g = median("gallery-dl"); f = median("floor")
      printf "save %d albums at %d ms: program %.2f s, gallery-dl %.2f s, floor %.2f s; " \
        "program/gallery-dl = %.2fx (aim <= 1), program/floor = %.2fx (aim <= 1.3)\n",
        albums, rtt, p, g, f, p / g, p / f
      split("program gallery-dl floor", names, " ")
      for (i = 1; i <= 3; ++i) {
        name = names[i]
        printf "  %-10s runs %s s; %d pictures, %d bytes%s%s\n", name, runs[name],
          count[name], bytes[name],
          digest[name] == digest["floor"] ? "" : ", not the same pictures as the floor",
          bad[name] == "" ? "" : "; exit status" bad[name]
      }
      printf "  the pages name %d pictures to save (sources 2 to 18 on the picture server)%s\n",
        expected, (count["program"] == expected && digest["program"] == digest["floor"] &&
        digest["gallery-dl"] == digest["floor"]) ? "; all three saved the same ones" : ""
    }' "$work/results"
}

main() {
  start_demo_site
  copy_site
  kill "$demo"
  wait "$demo" 2>/dev/null || true
  demo=
  local out
  out=$(bash "$bench/h2_site.sh" start "$site" "$rtt" http) || die "the site did not start"
  read -r site_root picture_root _ _ <<<"$out"
  repoint_pages "$picture_root"
  write_floor_config
  if [ $((ids[albums - 1] - ids[0] + 1)) -eq "$albums" ]; then
    save_ids=${ids[0]}-${ids[albums - 1]}
  else
    save_ids=$(IFS=,; echo "${ids[*]}")
  fi
  printf 'generic:http://gallery.test/gexing/%s.html\n' "${ids[@]}" >"$work/gallery-dl.urls"
  echo "Saving albums $save_ids ($expected pictures) at $rtt ms, $runs runs each ..." >&2
  local run
  for run in $(seq 1 "$runs"); do
    run_program "$run"
    run_gallery_dl "$run"
    run_floor "$run"
  done
  report
}

main
