#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz, clang) and runs each one on its seed corpus for a while, one
# after the other on a single job. Usage: scripts/fuzz.sh [SECONDS per target] (default 30)
# A target that crashes, leaks, hangs or runs out of memory fails the run; its input is kept in
# build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
targets=()
for source in fuzz/*.cpp; do
  targets+=("fuzz_$(basename "$source" .cpp)")
done
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
mkdir -p build/fuzz/findings
for target in "${targets[@]}"; do
  name="${target#fuzz_}"
  scratch="$(mktemp -d)"
  echo "== $target: ${seconds} s on fuzz/corpus/$name"
  status=0
  build/fuzz/"$target" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/findings/"$name"- "$scratch" fuzz/corpus/"$name" || status=$?
  rm -rf "$scratch"
  if [ "$status" -ne 0 ]; then
    echo "$target failed (status $status); the input is in build/fuzz/findings/" >&2
    exit "$status"
  fi
done
