#!/usr/bin/env bash
# Renders the ocean test scene at 1280x720 from the standard viewpoints into OUT_DIR
# (default build/ocean-shots): tools/ocean/screenshots.sh [OUT_DIR] [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/ocean-shots}"
build="${2:-$root/build/default}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
bin="$build/app/ironwake"
mkdir -p "$out"
cd "$out"
SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER=dummy \
  "$bin" --width 1280 --height 720 --data-dir "$out/data" --fresh --dt 0.0333 \
  --script "$root/tools/ocean/ocean_screenshots.json"
ls "$out"/*.png
