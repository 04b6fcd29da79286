#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it. Arguments go to the game. The install and
# the build talk on standard error, so standard output is the game's own (the JSON lines of a script).
# JOBS caps the build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh >&2
cmake --preset default >/dev/null
cmake --build --preset default -j "${JOBS:-$(nproc)}" --target eracrowd >&2
exec ./build/default/eracrowd "$@"
