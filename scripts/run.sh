#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target eracrowd
exec ./build/default/eracrowd "$@"
