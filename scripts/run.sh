#!/usr/bin/env bash
# Installs what is missing, builds, starts the bundled demo site and the gallery browser on your
# display, and stops the site again when the window closes. The site takes ports 8765 and 8766
# when they are free and any free ports otherwise; the program is told which with --site-root and
# --picture-root.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
# Only what this script runs: the tests and benchmarks are left to scripts/test.sh.
cmake --build --preset release -j "$(nproc)" --target gallery-browser gallery-demo-site

site_log=$(mktemp)
site=
trap 'kill "$site" 2>/dev/null || true; rm -f "$site_log"' EXIT
trap 'exit 1' INT TERM

# Starts the demo site with the given options; true once it reports its addresses, false if it
# exits first or says nothing for ten seconds.
start_site() {
  build/release/tools/gallery-demo-site "$@" >"$site_log" 2>&1 &
  site=$!
  for _ in $(seq 1 100); do
    grep -q '^gallery-demo-site: site ' "$site_log" && return 0
    kill -0 "$site" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

if ! start_site; then
  echo "Ports 8765 and 8766 are taken; starting the demo site on free ports instead."
  start_site --site-port 0 --picture-port 0 || { cat "$site_log"; exit 1; }
fi
line=$(grep -m1 '^gallery-demo-site: site ' "$site_log")
[[ "$line" =~ site\ ([^,]+),\ pictures\ (.+)$ ]] || { echo "Unexpected: $line"; exit 1; }
echo "Demo site: ${BASH_REMATCH[1]}, pictures ${BASH_REMATCH[2]}"
# The demo site is on this machine: a proxy from the environment would not reach it.
build/release/app/gallery-browser --site-root "${BASH_REMATCH[1]}" --picture-root "${BASH_REMATCH[2]}" \
  --proxy none
