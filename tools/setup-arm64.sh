#!/usr/bin/env bash
# Cross build for aarch64: Debian's cross toolchain, the arm64 -dev packages (multiarch) and
# qemu-user to run the tests. Adds the arm64 package architecture, which `make setup` never does.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
PKGS=(crossbuild-essential-arm64 qemu-user)
ARM=(libsdl2-dev libgles-dev libegl-dev libbullet-dev libimgui-dev libopenal-dev libsqlite3-dev
     libspdlog-dev libstb-dev libgtest-dev libgmock-dev)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
for p in "${ARM[@]}"; do
  dpkg-query -W -f='${Status}' "$p:arm64" 2>/dev/null | grep -q "install ok installed" || missing+=("$p:arm64")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-arm64: all packages present"
  exit 0
fi
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $SUDO dpkg --add-architecture arm64
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
