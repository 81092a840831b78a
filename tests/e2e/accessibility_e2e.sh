#!/usr/bin/env bash
# What a screen reader sees, read over AT-SPI: the program runs under Xvfb with accessibility
# on, on a session bus of the test's own (which starts the accessibility bus and its registry
# when the program asks for them), and tests/e2e/atspi_check.py reads its accessible tree: the
# names, roles and descriptions of the 17 picture boxes, the drop-down, the buttons and the
# labels; then it presses a picture box through AT-SPI and waits for the save message to be
# announced. The press must have saved the picture.
# Usage: accessibility_e2e.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"

# Debian's python3, which has the GObject bindings pyatspi needs (a python3 earlier on PATH may
# not).
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"

start_xvfb
start_site
fresh_home
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_app
find_window
wait_for_pictures
"$python" -u "$e2e_dir/atspi_check.py" >"$work/atspi.log" 2>&1 || {
  cat "$work/atspi.log"
  fail "the accessible tree is not as it should be"
}
grep '^heard:' "$work/atspi.log"
[ "$(saved_pictures | wc -l)" -eq 1 ] || fail "the press through AT-SPI saved $(saved_pictures)"
quit_and_expect_success
echo "PASS"
