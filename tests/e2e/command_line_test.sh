#!/usr/bin/env bash
# The real program's command line and configuration file, in a terminal without a display: help
# and the version, then each kind of refusal with its one line on stderr and its exit status. A
# start with good values gets as far as the display check, which says it needs a display.
# Usage: command_line_test.sh BUILD_DIR
set -uo pipefail
build=$1
source "$(dirname "$0")/lib.sh"

program=$build/app/gallery-browser
conf_dir=$work/config/gallery-browser
conf=$conf_dir/gallery-browser.conf
mkdir -p "$conf_dir" "$work/home"
passed=0

# Runs the program with the given arguments, no display and the scratch configuration folder,
# under the locale $locale (English words unless it is Chinese).
locale=C.UTF-8
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANGUAGE LC_ALL="$locale" \
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$program" "$@" >"$work/out" 2>"$work/err"
}

# expect NAME STATUS STDERR_LINE ARGS...: the exit status and stderr, which must be exactly that
# one line.
expect() {
  local name=$1 status=$2 line=$3 got=0
  shift 3
  run "$@" || got=$?
  [ "$got" -eq "$status" ] || fail "$name: exit status $got, not $status; stderr: $(cat "$work/err")"
  [ "$(cat "$work/err")" = "$line" ] || fail "$name: stderr was: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: not one line on stderr"
  passed=$((passed + 1))
}

# Help and the version, on stdout, status 0.
run --help || fail "--help: exit status $?"
grep -q -- '--site-root <URL>' "$work/out" && grep -q -- '--picture-root <URL>' "$work/out" ||
  fail "--help lacks the options: $(cat "$work/out")"
# The demo site's help too, and a wrong option is refused with its usage.
"$build/tools/gallery-demo-site" --help >"$work/out" 2>"$work/err" || fail "demo --help: status $?"
grep -q -- '--site-port N' "$work/out" || fail "demo --help: $(cat "$work/out")"
status=0
"$build/tools/gallery-demo-site" --nonsense >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && grep -q '^usage:' "$work/err" || fail "demo --nonsense: status $status"
passed=$((passed + 2))
run --version || fail "--version: exit status $?"
[[ "$(cat "$work/out")" =~ ^gallery-browser\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version: $(cat "$work/out")"
passed=$((passed + 2))

no_display="gallery-browser: needs a graphical display (X11 or Wayland) and found none: run it in a desktop session, or set DISPLAY or WAYLAND_DISPLAY"
not_http="is not an http or https address"
not_root="must be only a scheme and a host, with an optional port (no path, query or user)"
not_proxy="is not a proxy address (http://, https://, socks4://, socks4a://, socks5:// or socks5h:// with a host and an optional port) nor none"
known="(known keys: site-root, picture-root, proxy, prefetch, connections-per-host, requests-per-second, cache-size, start)"

# Options.           name                status  stderr                                     arguments
expect "no display"  1 "$no_display"
expect "good roots"  1 "$no_display" --site-root https://g.example:8443/ --picture-root=http://p.example
expect "scheme"      2 "gallery-browser: --site-root \"ftp://g.example\" $not_http" --site-root ftp://g.example
expect "no scheme"   2 "gallery-browser: --picture-root \"p.example\" $not_http" --picture-root p.example
expect "path"        2 "gallery-browser: --site-root \"http://g.example/gexing/\" $not_root" --site-root http://g.example/gexing/
expect "bad port"    2 "gallery-browser: --site-root \"http://g.example:70000\" $not_http" --site-root http://g.example:70000
expect "empty"       2 "gallery-browser: --picture-root \"\" $not_http" --picture-root ""
expect "no value"    2 "gallery-browser: Missing value after '--site-root' (see --help)" --site-root
expect "unknown"     2 "gallery-browser: Unknown option 'site' (see --help)" --site http://g.example
expect "argument"    2 "gallery-browser: unexpected argument \"http://g.example\" (see --help)" http://g.example
expect "proxy"       1 "$no_display" --proxy http://127.0.0.1:3128
expect "no proxy"    1 "$no_display" --proxy none
expect "bad proxy"   2 "gallery-browser: --proxy \"proxy:3128\" $not_proxy" --proxy proxy:3128

# Qt's own options are left for Qt, or refused by name.
expect "Qt options"  1 "$no_display" -style fusion --reverse -stylesheet=/dev/null -qwindowtitle t
expect "Qt no value" 2 "gallery-browser: Missing value after '-style' (see --help)" -style
expect "Qt = value"  2 "gallery-browser: '-platform' takes its value as the next argument: -platform VALUE (see --help)" -platform=xcb
expect "not passed"  2 "gallery-browser: Unknown option 'nograb' (see --help)" -nograb

# Values are quoted escaped: a newline or an escape sequence never reaches the terminal as such.
expect "escapes"     2 "gallery-browser: --site-root \"http://a\\n\\x1b[2Jb\" $not_http" --site-root $'http://a\n\e[2Jb'

# The configuration file.
printf '# mine\nsite-root = https://g.example\npicture-root = https://p.example/\n' >"$conf"
expect "good file"   1 "$no_display"
printf 'site-root = https://g.example\nsite_root = https://g.example\n' >"$conf"
expect "unknown key" 2 "gallery-browser: $conf:2: unknown key \"site_root\" $known"
printf 'site-root https://g.example\n' >"$conf"
expect "no ="        2 "gallery-browser: $conf:1: expected \"key = value\" $known"
printf 'proxy = none\nprefetch = no\nconnections-per-host = 1\n' >"$conf"
expect "all keys"    1 "$no_display"
printf '\n\nproxy = 127.0.0.1:3128\n' >"$conf"
expect "file proxy"  2 "gallery-browser: $conf:3: proxy \"127.0.0.1:3128\" $not_proxy" --proxy none
printf 'prefetch = maybe\n' >"$conf"
expect "prefetch"    2 "gallery-browser: $conf:1: prefetch \"maybe\" must be yes or no"
for n in 0 9 six; do
  printf '# tuned\nconnections-per-host = %s\n' "$n" >"$conf"
  expect "connections $n" 2 "gallery-browser: $conf:2: connections-per-host \"$n\" must be a whole number from 1 to 8"
done
# A 100 MB value is refused in one short line.
{ printf 'site-root = '; head -c $((100 << 20)) /dev/zero | tr '\0' 'a'; printf '\n'; } >"$conf"
expect "100 MB"      2 "gallery-browser: $conf:1: site-root \"$(printf 'a%.0s' $(seq 200))\"… (104857600 bytes) $not_http"
printf '\npicture-root = gopher://p.example/\n' >"$conf"
expect "file value"  2 "gallery-browser: $conf:2: picture-root \"gopher://p.example/\" $not_http"
# A bad file is refused even when the command line gives both roots.
expect "overridden"  2 "gallery-browser: $conf:2: picture-root \"gopher://p.example/\" $not_http" \
  --site-root http://g.example --picture-root http://p.example
printf 'site-root = http://a.example\nsite-root = http://b.example\n' >"$conf"
expect "twice"       2 "gallery-browser: $conf:2: site-root is already set on line 1"
rm "$conf" && mkdir "$conf"
expect "unreadable"  2 "gallery-browser: cannot read $conf: Is a directory"
rmdir "$conf"
expect "no file"     1 "$no_display"

# Without XDG_CONFIG_HOME the file is looked for in ~/.config.
mkdir -p "$work/home/.config/gallery-browser"
printf 'colour = blue\n' >"$work/home/.config/gallery-browser/gallery-browser.conf"
got=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME -u LANGUAGE \
  LC_ALL=C.UTF-8 HOME="$work/home" "$program" 2>"$work/err" || got=$?
[ "$got" -eq 2 ] && grep -q "^gallery-browser: $work/home/.config/gallery-browser/gallery-browser.conf:1: unknown key \"colour\"" "$work/err" ||
  fail "~/.config: status $got, $(cat "$work/err")"
passed=$((passed + 1))

# A DISPLAY that names no X server is no display either; Qt would abort there. Xvfb -displayfd
# never picks a number this high, so no test's server can be there.
got=0
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANGUAGE LC_ALL=C.UTF-8 DISPLAY=:59999 \
  HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$program" 2>"$work/err" || got=$?
[ "$got" -eq 1 ] && [ "$(cat "$work/err")" = "$no_display" ] || fail "unreachable DISPLAY: status $got, $(cat "$work/err")"
passed=$((passed + 1))

# Under a Chinese locale (the locale need not be installed: Qt reads the variables) help and
# refusals are in Chinese; the values and option names stay as typed.
rm -f "$conf"
for locale in zh_CN.UTF-8 zh_TW.UTF-8; do
  run --help || fail "$locale --help: exit status $?"
  head -1 "$work/out" | grep -q '^用法：gallery-browser \[选项\]$' || fail "$locale --help: $(head -3 "$work/out")"
  grep -q -- '--picture-root <URL>' "$work/out" || fail "$locale --help lacks --picture-root"
  passed=$((passed + 1))
  expect "$locale no display" 1 "gallery-browser: 需要图形显示（X11 或 Wayland），但没有找到：请在桌面会话中运行，或设置 DISPLAY 或 WAYLAND_DISPLAY"
  expect "$locale unknown" 2 "gallery-browser: 未知选项 'site'（见 --help）" --site http://g.example
  expect "$locale scheme" 2 "gallery-browser: --site-root \"ftp://g.example\" 不是 http 或 https 地址" --site-root ftp://g.example
done
printf 'prefetch = maybe\n' >"$conf"
expect "zh prefetch" 2 "gallery-browser: $conf:1: prefetch \"maybe\" 只能是 yes 或 no"
locale=C.UTF-8

echo "command line: $passed passed, 0 failed"
