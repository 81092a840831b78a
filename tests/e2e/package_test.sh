#!/usr/bin/env bash
# Builds the .deb, unpacks it into a scratch root, checks what it installs and declares, has
# lintian check it (no error or warning that the package's overrides do not explain) and
# appstreamcli its AppStream metadata and desktop entry (offline: the screenshot's address is not
# fetched), and runs the installed program against the installed demo site, on ports of its own,
# under Xvfb until it shows the first album. The site's roots are given on the command line; the
# configuration file names another site, which the command line must win over.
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
            usr/share/icons/hicolor/128x128/apps/gallery-browser.png \
            usr/share/man/man1/gallery-browser.1.gz usr/share/man/man1/gallery-demo-site.1.gz \
            usr/share/man/zh_CN/man1/gallery-browser.1.gz \
            usr/share/doc/gallery-browser/copyright usr/share/doc/gallery-browser/changelog.Debian.gz \
            usr/share/lintian/overrides/gallery-browser; do
  [ -f "$work/root/$file" ] || fail "package lacks $file"
done
metainfo=("$work/root/usr/share/metainfo/"*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "package lacks its AppStream metadata"
desktop-file-validate "$work/root/usr/share/applications/gallery-browser.desktop" ||
  fail "desktop entry rejected"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 qt6-qpa-plugins qt6-wayland libcurl4 libssl3 libpcre2-16-0 \
               libjpeg62-turbo libpng16-16 libgif7 libwebp7 libwebpdemux2 libavif15 liblcms2-2 \
               libsqlite3-0 fonts-wqy-zenhei; do
  [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
done
# The manual pages name every option of the program, and the keys of its configuration file.
man_page=$(zcat "$work/root/usr/share/man/man1/gallery-browser.1.gz")
for word in '\-\-site\-root' '\-\-picture\-root' '\-\-proxy' 'proxy = ' 'prefetch = yes' \
            'connections\-per\-host = ' 'cache\-size = ' 'start = last' 'Ctrl+S' 'Ctrl+Q' 'F5'; do
  [[ "$man_page" == *"$word"* ]] || fail "gallery-browser.1 does not mention $word"
done
# The Chinese one too, in Chinese.
man_page_zh=$(zcat "$work/root/usr/share/man/zh_CN/man1/gallery-browser.1.gz")
for word in '.SH 选项' '\-\-site\-root' '\-\-picture\-root' '\-\-proxy' 'connections\-per\-host = ' \
            'cache\-size = ' 'start = last' 'Ctrl+S' 'F5'; do
  [[ "$man_page_zh" == *"$word"* ]] || fail "zh_CN/gallery-browser.1 does not mention $word"
done

# The libraries' versions come from dpkg-shlibdeps.
for package in libqt6widgets6 libcurl4 libpcre2-16-0 libjpeg62-turbo libpng16-16 libgif7 \
               libwebp7 libwebpdemux2 libavif15 liblcms2-2 libsqlite3-0; do
  [[ "$depends" =~ $package\ \(\>=\ [0-9] ]] || fail "Depends gives no version of $package: $depends"
done

# lintian at its most particular (hardening, pedantic and informational tags included), failing
# on any tag the package's overrides do not explain.
lintian --pedantic --fail-on error,warning,info,pedantic --info "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian reported tags"; }
appstreamcli validate-tree --no-net "$work/root" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "appstreamcli rejected the AppStream metadata"; }

# Without a display: the version is the package's, and help names the options.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/gallery-browser" --version) ||
  fail "--version failed"
package_version=$(dpkg-deb -f "$deb" Version)
[ "$version" = "gallery-browser ${package_version%-*}" ] || fail "version: $version, package $package_version"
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
echo "package: 8 passed, 0 failed"
