#!/usr/bin/env bash
# Installs what is needed, builds and runs every test. Usage: scripts/test.sh [preset ...] (default: default)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(default)
# The window tests need a display: without one, the tests run on a virtual one with software OpenGL.
display=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
  export LIBGL_ALWAYS_SOFTWARE=1
fi
for preset in "${presets[@]}"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "${JOBS:-$(nproc)}"
  "${display[@]}" ctest --preset "$preset"
done
