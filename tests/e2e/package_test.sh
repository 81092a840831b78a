#!/usr/bin/env bash
# Builds the .deb, unpacks it into a scratch root, checks what it installs and declares, and runs
# the installed program against the installed demo site under Xvfb until it shows the first album.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/lib.sh"

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work/package/"*.deb)
dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/gallery-browser usr/bin/gallery-demo-site \
            usr/share/applications/gallery-browser.desktop \
            usr/share/icons/hicolor/scalable/apps/gallery-browser.svg \
            usr/share/icons/hicolor/128x128/apps/gallery-browser.png; do
  [ -f "$work/root/$file" ] || fail "package lacks $file"
done
desktop-file-validate "$work/root/usr/share/applications/gallery-browser.desktop" ||
  fail "desktop entry rejected"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 qt6-qpa-plugins libcurl4 libssl3 libpcre2-16-0 libjpeg62-turbo libpng16-16 \
               fonts-wqy-zenhei; do
  [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
done

start_xvfb
"$work/root/usr/bin/gallery-demo-site" --log >>"$work/site.log" 2>&1 &
pids+=($!)
wait_for "grep -q 'gallery-demo-site: site' '$work/site.log'" 10 || fail "installed demo site did not start"
fresh_home
QT_QPA_PLATFORM=xcb "$work/root/usr/bin/gallery-browser" >"$work/app.log" 2>&1 &
app=$!
wait_for "[ \$(grep -c '^pictures /10001-' '$work/site.log') -ge 17 ]" 30 || fail "pictures not fetched"
find_window
quit_and_expect_success
echo "package: 3 passed, 0 failed"
