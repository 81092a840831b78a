#!/usr/bin/env bash
# Takes the README's screenshots of the window showing the demo site's first album under Xvfb:
# docs/window.png at scale 1, docs/window@2x.png at a device pixel ratio of 2 on a screen with
# room for the design's size, docs/scale-2.png of the whole screen at QT_SCALE_FACTOR=2 on a
# 1920 × 1080 screen (the window fits, every control on screen), and docs/dark-theme.png with
# GTK's dark Adwaita theme given to Qt through its GTK platform theme (qt6-gtk-platformtheme;
# the shot is left out, saying so, where that plugin is missing).
# Then, at scale 1, the closer look at box 8 (docs/screenshots/closer-look.png), the menu of
# box 9 open (docs/screenshots/picture-menu.png), and the file dialog of its "另存为…"
# (docs/screenshots/save-as.png). Last, with the demo site stopped, the album from the disk
# cache with two saved pictures marked (docs/screenshots/offline-saved.png).
# Usage: tools/take_screenshots.sh BUILD_DIR DOCS_DIR
set -euo pipefail
build=$1
docs=$2
source "$(dirname "$0")/../tests/e2e/lib.sh"

stop_app() {
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=
}

shoot() {  # scale output
  local scale=$1 out=$2
  start_xvfb "$((1040 * scale))x$((760 * scale))x24"
  : >"$work/site.log"
  QT_SCALE_FACTOR=$scale start_app
  wait_for_pictures "$scale"
  "$build/tools/grab-screen" "$out" $((50 * scale)) $((50 * scale)) $((938 * scale)) $((646 * scale))
  stop_app
  echo "saved $out"
}

# The whole 1920 × 1080 screen at scale 2: the window opens scaled down to fit its 960 × 540
# logical pixels, so the picture boxes are not where wait_for_pictures looks; the title says when
# the album is whole, and the last picture is painted in the same turn of the event loop.
shoot_scale_2() {
  local out=$1
  start_xvfb 1920x1080x24
  QT_SCALE_FACTOR=2 start_app
  find_window
  wait_for_album '[0-9]+' 60
  sleep 1  # for the X server to take the frame the title came with
  "$build/tools/grab-screen" "$out" 0 0 1920 1080
  stop_app
  echo "saved $out"
}

shoot_dark() {
  local out=$1 plugins
  plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
  if [ ! -e "$plugins/platformthemes/libqgtk3.so" ]; then
    echo "left out $out: Qt's GTK platform theme is not installed (qt6-gtk-platformtheme)"
    return
  fi
  start_xvfb 1040x760x24
  QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark start_app
  wait_for_pictures 1
  "$build/tools/grab-screen" "$out" 50 50 938 646
  stop_app
  echo "saved $out"
}

# The window stays open for the closer look and the menu.
shoot_picture_actions() {  # folder
  local out=$1
  mkdir -p "$out"
  start_xvfb 1040x760x24
  : >"$work/site.log"
  start_app
  find_window
  wait_for_pictures
  box_rect 8  # a middle click opens the closer look
  xdotool mousemove --window "$window" $((box_x + box_w / 2)) $((box_y + box_h / 2)) click 2
  # Shot once the picture decoded for the window has replaced the box's small one.
  sleep 1
  "$build/tools/grab-screen" "$out/closer-look.png" 50 50 938 646
  xdotool key Escape
  box_rect 9  # a right-click opens the menu
  xdotool mousemove --window "$window" $((box_x + box_w / 2)) $((box_y + box_h / 2)) click 3
  sleep 1
  "$build/tools/grab-screen" "$out/picture-menu.png" 50 50 938 646
  # Its third entry, "另存为…": Qt's file dialog, in the window's language.
  xdotool key Down Down Down Return
  sleep 2
  "$build/tools/grab-screen" "$out/save-as.png" 0 0 1040 760
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=
  echo "saved $out/closer-look.png $out/picture-menu.png $out/save-as.png"
}

# The demo's album of many formats (10008: JPEG, animated GIF, WebP with and without alpha, AVIF,
# BMP and PNG), then the closer look at a transparent WebP zoomed in.
shoot_formats() {  # folder
  local out=$1
  mkdir -p "$out"
  start_xvfb 1040x760x24
  start_app
  find_window
  wait_for_album '[0-9]+' 60
  for _ in 1 2 3 4 5 6 7; do click_next; done
  wait_for_album 10008 60
  sleep 1
  "$build/tools/grab-screen" "$out/formats.png" 50 50 938 646
  box_rect 10
  xdotool mousemove --window "$window" $((box_x + box_w / 2)) $((box_y + box_h / 2)) click 2
  sleep 1
  xdotool key plus plus plus
  sleep 1
  "$build/tools/grab-screen" "$out/closer-look-zoomed.png" 50 50 938 646
  stop_app
  echo "saved $out/formats.png $out/closer-look-zoomed.png"
}

# Two pictures saved, then the window started again with the site gone: the album comes from
# the disk cache, the status line says from when, and the saved pictures are marked "已保存".
shoot_offline() {  # folder
  local out=$1
  mkdir -p "$out"
  start_xvfb 1040x760x24
  start_app
  find_window
  wait_for_pictures
  save_box 3
  save_box 7
  quit_and_expect_success
  kill "$site_pid"
  wait "$site_pid" 2>/dev/null || true
  start_app
  find_window
  wait_for "title_is '相册 [0-9]+  无法连接网站, .*'" 60 || fail "no stored copy; title: $(window_title)"
  sleep 1
  "$build/tools/grab-screen" "$out/offline-saved.png" 50 50 938 646
  stop_app
  echo "saved $out/offline-saved.png"
}

start_site
site_pid=${pids[-1]}
fresh_home
shoot 1 "$docs/window.png"
shoot 2 "$docs/window@2x.png"
shoot_scale_2 "$docs/scale-2.png"
shoot_dark "$docs/dark-theme.png"
shoot_picture_actions "$docs/screenshots"
shoot_formats "$docs/screenshots"
shoot_offline "$docs/screenshots"
