#!/usr/bin/env bash
# Runs every asset generator into a scratch copy of the repository layout and checks that the
# committed files are what the generators write today, byte for byte.
# Usage: generated_assets.sh SOURCE_DIR SCRATCH_DIR HUD_TEXTURE_TOOL
set -euo pipefail
src=$1 work=$2 hud_tool=$3
rm -rf "$work"
mkdir -p "$work/tools" "$work/packaging"
# The generators write relative to their own folder (tools/NAME/../..): give them copies in
# the scratch tree, an empty asset tree of the same shape, and the game sources they look at.
(cd "$src/assets" && find . -type d) | (cd "$work" && while IFS= read -r d; do mkdir -p "assets/$d"; done)
gens=$(cd "$src" && ls tools/*/make_*.py)
for t in $(for g in $gens; do dirname "$g"; done | sort -u); do cp -r "$src/$t" "$work/$t"; done
ln -s "$src/game" "$work/game"
ln -s "$src/platform" "$work/platform"
for g in $gens; do
  python3 "$work/$g" >/dev/null || { echo "generator failed: $g"; exit 1; }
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
for d in assets/scenes assets/templates assets/textures/hud assets/models packaging; do
  [ -n "$(ls -A "$work/$d")" ] || { echo "no generator wrote anything into $d"; status=1; }
done
echo "$checked generated files checked"
exit $status
