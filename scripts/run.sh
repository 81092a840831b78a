#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

program=build/release/app/gallery-browser
if [ ! -x "$program" ]; then
  echo "The gallery browser window is not built yet: so far this project holds its text, URL and"
  echo "cookie foundations, which the test suite exercises (bash scripts/test.sh)."
  exit 0
fi
exec "$program" "$@"
