#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need. Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang clang-format
  libsqlite3-dev nlohmann-json3-dev libfmt-dev libsdl2-dev libsdl2-ttf-dev libepoxy-dev libstb-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libbox2d-dev time
  xvfb xauth libgl1-mesa-dri fonts-wqy-microhei
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q "${missing[@]}"
fi
