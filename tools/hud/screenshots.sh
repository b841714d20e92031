#!/bin/sh
# Renders the fight-feedback screenshots (offscreen, 1280x720) with the automation scripts in
# tools/hud/shots/: a hit with its sparks and number, an off-screen arrow, a kill, a wounded enemy running.
#   tools/hud/screenshots.sh [OUT_DIR]     (default /tmp/ironwake-shots)
set -e
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:-/tmp/ironwake-shots}
GAME=${GAME:-$ROOT/build/default/app/ironwake}
mkdir -p "$OUT"
cd "$OUT"
for s in hit offscreen_arrow kill wounded; do
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$GAME" --data-dir "$OUT/data" --fresh --width 1280 --height 720 \
    --seed 3 --script "$ROOT/tools/hud/shots/$s.json"
done
# Screenshots land in the data folder: collect them here.
for f in "$OUT"/data/*.png; do [ -e "$f" ] && mv "$f" "$OUT/"; done
# The renderer writes plain PNGs of about 1 MB; a palette version is a quarter of that.
if command -v pngquant >/dev/null; then
  for s in hit offscreen_arrow kill wounded; do pngquant --quality 70-95 --force --output "$s.png" "$s.png"; done
fi
echo "screenshots in $OUT"
