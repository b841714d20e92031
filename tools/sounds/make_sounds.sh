#!/usr/bin/env bash
# Regenerates every game sound and music loop into assets/audio/ and verifies them.
# Same seed, same bytes: running it again changes nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin="${TMPDIR:-/tmp}/make_sounds"
g++ -std=c++20 -O2 -Wall -Wextra -Werror tools/sounds/make_sounds.cpp -o "$bin"
"$bin" --out assets/audio --seed "${SOUND_SEED:-20240611}"
"$bin" --check assets/audio
