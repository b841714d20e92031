#!/usr/bin/env bash
# Installs every Debian package the project needs. Checks first, so running it twice is cheap.
set -euo pipefail
PKGS=(
  cmake ninja-build g++ clang make pkg-config
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libbullet-dev libimgui-dev libopenal-dev libsqlite3-dev
  nlohmann-json3-dev libglm-dev libspdlog-dev libcli11-dev libstb-dev
  fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev
  libclang-rt-14-dev xvfb xauth sox python3
  dpkg-dev file fakeroot pngquant
)
missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi
echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
