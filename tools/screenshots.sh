#!/usr/bin/env bash
# Renders every scene and panel of the game at 1280x720 (offscreen, Mesa's software renderer)
# into docs/screenshots/ (or OUT_DIR): tools/screenshots.sh [OUT_DIR] [BUILD_DIR]
# Builds nothing: build ironwake first (make build). The README shows these pictures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/docs/screenshots}"
build="${2:-$root/build/default}"
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
bin="$build/app/ironwake"
[ -x "$bin" ] || { echo "screenshots: $bin is not built (make build)" >&2; exit 2; }
mkdir -p "$out"
data=$(mktemp -d "${TMPDIR:-/tmp}/iw-shots.XXXXXX")
trap 'rm -rf "$data"' EXIT
# Screenshots are written relative to the data folder or the current one, depending on the
# build: run from the data folder and collect them from either.
cd "$data"
SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER=dummy \
  "$bin" --width 1280 --height 720 --data-dir "$data" --fresh --seed 7 \
  --script "$root/tools/screenshots/screenshots.json"
# Palette-quantised, so the pictures stay a few hundred KB each (the raw ones are over 1 MB).
command -v pngquant >/dev/null || { echo "screenshots: pngquant is missing (tools/setup.sh installs it)" >&2; exit 2; }
rc=0
pngquant --force --skip-if-larger --speed 1 --quality 60-95 --ext .png "$data"/*.png || rc=$?
# 98 and 99: some picture kept as it was (quantising would not have made it smaller or good enough).
case $rc in 0 | 98 | 99) ;; *) echo "screenshots: pngquant failed ($rc)" >&2; exit $rc ;; esac
for f in "$data"/*.png; do
  [ "$(stat -c %s "$f")" -lt 1000000 ] || echo "screenshots: $(basename "$f") is still over 1 MB" >&2
  mv "$f" "$out/"
done
ls "$out"/*.png
