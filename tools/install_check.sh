#!/usr/bin/env bash
# Builds the game as a packager would, from a copy of the source tree, installs it under a
# prefix, takes the source away, copies the install somewhere else and plays one demo level
# from another folder. Then makes the Debian package from the same build and checks it.
# Usage: tools/install_check.sh [DEB_OUT_DIR]   (the .deb is copied there when given)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
work=$(mktemp -d "${TMPDIR:-/tmp}/iw-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
jobs=${JOBS:-$(nproc)}

mkdir -p "$work/src"
# The working tree as it is (committed or not), without build trees or git metadata.
tar -C "$src" --exclude=./build --exclude=./.git --exclude=./.cache -cf - . | tar -C "$work/src" -xf -
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIW_WARNINGS_AS_ERRORS=ON \
  -DIW_BUILD_TESTS=OFF -DIW_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr >"$work/configure.log"
cmake --build "$work/build" -j "$jobs" >"$work/build.log" || { tail -30 "$work/build.log"; exit 1; }
cmake --install "$work/build" --prefix "$work/P" >/dev/null
(cd "$work/build" && cpack -G DEB >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/build/ironwake_*.deb)

# The source tree is gone and the install lives somewhere else: only what was installed counts.
mv "$work/src" "$work/gone" && rm -rf "$work/gone"
cp -a "$work/P" "$work/elsewhere" && rm -rf "$work/P"
for f in bin/ironwake share/ironwake/scenes/build.json share/applications/ironwake.desktop \
         share/icons/hicolor/256x256/apps/ironwake.png; do
  [ -e "$work/elsewhere/$f" ] || { echo "install-check: $f was not installed" >&2; exit 1; }
done
mkdir -p "$work/cwd"
(cd "$work/cwd" && env -u IRONWAKE_ASSETS XDG_DATA_HOME="$work/xdg" HOME="$work/home" SDL_AUDIODRIVER=dummy \
  "$work/elsewhere/bin/ironwake" --headless --demo --demo-levels 1 >"$work/demo.log" 2>&1) ||
  { echo "install-check: the installed game failed:" >&2; tail -20 "$work/demo.log" >&2; exit 1; }

# The package: our files under /usr, and the libraries it needs declared.
depends=$(dpkg-deb -f "$deb" Depends)
for need in libsdl2 libbullet libopenal1 libsqlite3 fonts-dejavu-core; do
  case "$depends" in *"$need"*) ;; *) echo "install-check: the package does not depend on $need: $depends" >&2; exit 1;; esac
done
contents=$(dpkg-deb -c "$deb")
case "$contents" in *" ./usr/bin/ironwake"*) ;; *) echo "install-check: no /usr/bin/ironwake in $(basename "$deb")" >&2; exit 1;; esac
if [ $# -gt 0 ]; then mkdir -p "$1" && cp "$deb" "$1/"; fi
echo "install-check: installed copy played a demo level from another folder; $(basename "$deb") depends on: $depends"
