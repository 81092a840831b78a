#!/usr/bin/env bash
# Builds the .deb, unpacks it into a scratch root, checks what it installs and declares, and runs
# the installed program against the installed demo site, on ports of its own, under Xvfb until it
# shows the first album. The site's roots are given on the command line; the configuration file
# names another site, which the command line must win over.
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

# Without a display: the version is the package's, and help names the options.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/gallery-browser" --version) ||
  fail "--version failed"
[ "$version" = "gallery-browser $(dpkg-deb -f "$deb" Version)" ] || fail "version: $version"
env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/gallery-browser" --help |
  grep -q -- '--picture-root <URL>' || fail "--help lacks --picture-root"

start_xvfb
site_program="$work/root/usr/bin/gallery-demo-site" start_site
fresh_home
# Nothing listens on the discard port; the pictures can only come from the roots given below.
printf 'site-root = http://127.0.0.1:9\npicture-root = http://127.0.0.1:9/\n' \
  >"$HOME/.config/gallery-browser/gallery-browser.conf"
app_program="$work/root/usr/bin/gallery-browser" start_app "${site_options[@]}"
wait_for "[ \$(grep -c '^pictures /10001-' '$work/site.log') -ge 17 ]" 60 || fail "pictures not fetched"
find_window
quit_and_expect_success
echo "package: 5 passed, 0 failed"
