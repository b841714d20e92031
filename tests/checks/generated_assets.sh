#!/usr/bin/env bash
# Runs every asset generator into a scratch copy of the repository layout and checks that the
# committed files are what the generators write today, byte for byte.
# Usage: generated_assets.sh SOURCE_DIR SCRATCH_DIR HUD_TEXTURE_TOOL
set -euo pipefail
src=$1 work=$2 hud_tool=$3
rm -rf "$work"
mkdir -p "$work/tools" "$work/assets/scenes" "$work/assets/templates" "$work/assets/textures/hud" "$work/packaging"
# The generators write relative to their own folder (tools/NAME/../..): give them copies in
# the scratch tree, and the game sources they look at.
for t in scenes models icon; do cp -r "$src/tools/$t" "$work/tools/$t"; done
ln -s "$src/game" "$work/game"
ln -s "$src/platform" "$work/platform"
for g in "$work"/tools/scenes/make_*.py "$work"/tools/models/make_*.py "$work"/tools/icon/make_*.py; do
  python3 "$g" >/dev/null
done
"$hud_tool" "$work/assets/textures/hud" >/dev/null

status=0 checked=0
while IFS= read -r f; do
  rel=${f#"$work"/}
  checked=$((checked + 1))
  if [ ! -f "$src/$rel" ]; then
    echo "generated but not committed: $rel"
    status=1
  elif ! cmp -s "$f" "$src/$rel"; then
    echo "differs from its generator's output: $rel (rerun the generator and commit the result)"
    status=1
  fi
done < <(find "$work/assets" "$work/packaging" -type f | sort)
for d in assets/scenes assets/templates assets/textures/hud packaging; do
  [ -n "$(ls -A "$work/$d")" ] || { echo "no generator wrote anything into $d"; status=1; }
done
echo "$checked generated files checked"
exit $status
