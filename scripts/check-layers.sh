#!/usr/bin/env bash
# The layers the build keeps apart. Only src/platform (the engine and services, with the window front
# end in src/platform/window) talks to SDL, OpenGL and SQLite; the game, the app, the benchmarks and
# the samples never include them. The platform's own include root (CMakeLists.txt) already stops it
# from including a game header by name; this also catches one reached by a relative path, and a game
# file that includes the window front end (only the app, and the window benchmarks that time it the
# way the app runs it, drive it).
set -euo pipefail
cd "$(dirname "$0")/.."

fail=0
violation() {
  echo "layers: $1" >&2
  fail=1
}

mapfile -t platform < <(git ls-files --cached --others --exclude-standard 'src/platform/*.cpp' 'src/platform/*.h')
mapfile -t game < <(git ls-files --cached --others --exclude-standard 'src/*.cpp' 'src/*.h' 'bench/*.cpp' 'bench/*.h' 'samples/*.cpp' 'samples/*.h' |
  grep -v '^src/platform/')

# Every quoted include in the platform names a platform header.
while IFS= read -r hit; do
  violation "$hit: the platform includes something outside src/platform"
done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${platform[@]}" |
  grep -vE '#[[:space:]]*include[[:space:]]*"platform/' || true)

# No game code includes the libraries behind the platform.
while IFS= read -r hit; do
  violation "$hit: game code includes SDL, OpenGL or SQLite (only src/platform may)"
done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]((SDL2?/)?SDL[^>"]*|GL/[^>"]*|GLES[^>"]*|EGL/[^>"]*|epoxy/[^>"]*|sqlite3[^>"]*|stb[/_][^>"]*)[>"]' \
  "${game[@]}" || true)

# The window front end is the app's (and its benchmarks'): game code does not include it.
while IFS= read -r hit; do
  violation "$hit: only src/app and bench/window_* drive the window front end"
done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/window/' "${game[@]}" |
  grep -vE '^(src/app/|bench/window_)' || true)

if [ "$fail" -ne 0 ]; then
  echo "layers: see docs/engine.md (Layers)" >&2
  exit 1
fi
echo "layers: platform, window and game apart"
