#!/usr/bin/env bash
# Albums saved from the command line, without a display, from a loopback site of the script's
# own: ranges and lists, the folder layout and the bytes, a second run that fetches nothing, a
# picture that fails (named on stderr, status 1, the rest saved), values refused with status 2,
# the terminal's progress line, and a run killed midway that the next run completes.
# Usage: save_command_test.sh BUILD_DIR
set -uo pipefail
build=$1
source "$(dirname "$0")/lib.sh"

program=$build/app/gallery-browser
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
start_slow_site --sources 18 --fail-status /1003-5.jpg 404 1000 --delay '/1010-*' 1
to=$work/albums

save() {
  env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 "$program" --site-root "$site_root" \
    --picture-root "$picture_root" "$@" >"$work/out" 2>"$work/err"
}
picture_requests() { grep -c '^pictures /' "$work/site.log" || true; }
# Album $1 in folder $2 holds whole pictures for boxes 2 … 18, each under its final name with the
# bytes of its source, except the boxes in $3 (a regular expression), which are absent.
check_album() {
  local album=$1 folder=$2 missing=${3:-^$} n name
  for n in $(seq 2 18); do
    name=$(printf '%s/%s/%s-%02d.jpg' "$folder" "$album" "$album" "$n")
    if [[ "$n" =~ $missing ]]; then
      [ ! -e "$name" ] || fail "$name exists"
    else
      [ "$(cat "$name" 2>/dev/null)" = "picture $album-$n" ] || fail "$name is not whole"
    fi
  done
}

# A list with a range, saved whole; stdout names each album, stderr says nothing.
status=0
save --save 1001-1002,1004 --to "$to" || status=$?
[ "$status" -eq 0 ] || fail "first run: status $status: $(cat "$work/err")"
for album in 1001 1002 1004; do check_album "$album" "$to"; done
[ ! -e "$to/1003" ] || fail "album 1003 was not asked for"
[ ! -s "$work/err" ] || fail "first run wrote to stderr: $(cat "$work/err")"
grep -q "^album 1004: 17 saved, 0 there already, 0 failed  $to/1004/$" "$work/out" ||
  fail "no line for album 1004: $(cat "$work/out")"
grep -q $'\r' "$work/out" && fail "progress written in place to a file"

# Again: nothing fetched but the album pages.
before=$(picture_requests)
status=0
save --save 1001-1002 --save=1004 --to "$to" || status=$?
[ "$status" -eq 0 ] || fail "second run: status $status"
[ "$(picture_requests)" -eq "$before" ] || fail "second run fetched pictures again"
grep -q '^3 albums: 0 pictures saved, 51 there already, 0 failed' "$work/out" ||
  fail "second run's summary: $(cat "$work/out")"

# A picture the site refuses: named on stderr with its reason, the rest saved, status 1.
status=0
save --save 1003 --to "$to" || status=$?
[ "$status" -eq 1 ] || fail "failed picture: status $status"
check_album 1003 "$to" '^5$'
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^gallery-browser: album 1003: 1003-05 (${picture_root}1003-5.jpg): .*404" "$work/err" ||
  fail "failed picture on stderr: $(cat "$work/err")"

# Without --to, the desktop folder.
save --save 1005 || fail "desktop run: status $?"
check_album 1005 "$HOME/Desktop"

# Values that are no list of ids and ranges: status 2 and one line.
for bad in '1005-1001' '' '1001,,1002' $'10\n01'; do
  status=0
  save --save "$bad" --to "$to" || status=$?
  [ "$status" -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^gallery-browser: --save: ' "$work/err" ||
    fail "--save '$bad': status $status, stderr $(cat "$work/err")"
done
status=0
save --to "$to" || status=$?
[ "$status" -eq 2 ] && grep -q -- '--to goes with --save' "$work/err" || fail "--to alone: $status"

# On a terminal the progress line is rewritten in place.
script -qec "env -u DISPLAY LC_ALL=C.UTF-8 '$program' --site-root '$site_root' --picture-root '$picture_root' --save 1006 --to '$to'" /dev/null >"$work/tty" ||
  fail "terminal run: status $?"
grep -q $'\ralbums 0/1' "$work/tty" && grep -q '1 albums: 17 pictures saved' "$work/tty" ||
  fail "terminal run's output: $(cat -v "$work/tty")"

# Killed while its slow pictures arrive: no final name holds part of a picture, and the next run
# completes the set, fetching again only what was not saved.
save --save 1010 --to "$to" &
saver=$!
pids+=("$saver")
wait_for "ls '$to/1010' 2>/dev/null | grep -q '^1010-.*\.jpg$'" 30 || fail "nothing saved of 1010"
kill -KILL "$saver"
wait "$saver" 2>/dev/null
kept=$(ls "$to/1010" | grep '^1010-.*\.jpg$')
for name in $kept; do
  n=${name#1010-}
  n=$((10#${n%.jpg}))
  [ "$(cat "$to/1010/$name")" = "picture 1010-$n" ] || fail "$name was left partial by the kill"
done
save --save 1010 --to "$to" || fail "run after the kill: status $?"
check_album 1010 "$to"
for name in $kept; do
  n=${name#1010-}
  n=$((10#${n%.jpg}))
  [ "$(count pictures "/1010-$n.jpg")" -eq 1 ] || fail "$name was fetched again"
done
echo "PASS: save command"
