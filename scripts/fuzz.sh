#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60), two at a time,
# starting from the seed corpora in tests/fuzz/corpus. New inputs go to build/fuzz/corpus/NAME;
# a crash leaves its input in build/fuzz/crashes/. Prints each target's executions and coverage.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(picture_decoder album_pages regex text_ops response_headers
                                     cookies url_helpers decode_page exif_orientation)

bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]/%/_fuzz}"

mkdir -p build/fuzz/crashes
run() {
  local name=$1
  mkdir -p "build/fuzz/corpus/$name"
  "build/fuzz/tests/fuzz/${name}_fuzz" "build/fuzz/corpus/$name" "tests/fuzz/corpus/$name" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="build/fuzz/crashes/${name}-" >"build/fuzz/$name.log" 2>&1
  local status=$?
  local last
  last=$(grep -E '^#[0-9]+' "build/fuzz/$name.log" | tail -1)
  echo "$name: exit $status; $last"
  return $status
}

failed=0
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  run "${targets[i]}" &
  first=$!
  if [ $((i + 1)) -lt ${#targets[@]} ]; then run "${targets[i + 1]}" & second=$!; else second=; fi
  wait "$first" || failed=1
  [ -z "$second" ] || wait "$second" || failed=1
done
exit $failed
