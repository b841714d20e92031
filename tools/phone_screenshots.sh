#!/usr/bin/env bash
# Renders the menu, the showroom, a level with its HUD, the first level's briefing, the free-mode
# menu and the ramp editor's leave prompt at phone and tablet sizes, with and
# without a notch, into docs/screenshots/phone/ (or OUT_DIR): tools/phone_screenshots.sh [OUT_DIR]
# Builds nothing: build ironwake first (make build).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/docs/screenshots/phone}"
bin="$root/build/default/app/ironwake"
[ -x "$bin" ] || { echo "phone_screenshots: $bin is not built (make build)" >&2; exit 2; }
command -v pngquant >/dev/null || { echo "phone_screenshots: pngquant is missing (tools/setup.sh installs it)" >&2; exit 2; }
mkdir -p "$out"
# size, and the notch insets (left,top,right,bottom) of the same screen with a cut-out
sizes=("2400x1080 90,0,0,0" "2340x1080 90,0,0,0" "1920x1080 80,0,0,0" "1280x800 0,48,0,0" "1024x768 0,48,0,0")
for entry in "${sizes[@]}"; do
  read -r size notch <<<"$entry"
  w=${size%x*}
  h=${size#*x}
  for variant in plain notch; do
    data=$(mktemp -d "${TMPDIR:-/tmp}/iw-phone.XXXXXX")
    args=(--width "$w" --height "$h" --data-dir "$data" --fresh --seed 7 --quality low)
    [ "$variant" = notch ] && args+=(--safe-area "$notch")
    (cd "$data" && SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER=dummy \
      "$bin" "${args[@]}" --script "$root/tools/screenshots/phone.json" >/dev/null)
    for f in "$data"/*.png; do
      pngquant --force --skip-if-larger --speed 1 --quality 50-90 --ext .png "$f" || true
      mv "$f" "$out/${size}_${variant}_$(basename "$f")"
    done
    rm -rf "$data"
  done
done
ls "$out"
