#!/usr/bin/env bash
# Installs what is missing, builds, starts the bundled demo site and the gallery browser on your
# display, and stops the site again when the window closes.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

build/release/tools/gallery-demo-site &
site=$!
trap 'kill "$site" 2>/dev/null || true' EXIT
sleep 0.3
kill -0 "$site" 2>/dev/null || { echo "The demo site could not start (are ports 8765 and 8766 free?)"; exit 1; }

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: run this from a desktop session (or set DISPLAY)."
  exit 1
fi
build/release/app/gallery-browser
