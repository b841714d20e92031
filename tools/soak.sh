#!/usr/bin/env bash
# Soak under AddressSanitizer + UndefinedBehaviorSanitizer: builds the sanitizer game, then
# plays SOAK_LEVELS levels (default 200) in one run. SOAK_SEED repeats a run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# SOAK_GAME runs another sanitizer build of the game instead (the fuzz build's works too).
if [ -z "${SOAK_GAME:-}" ]; then
  cmake --preset asan -S "$root" >/dev/null
  cmake --build "$root/build/asan" -j "${SOAK_JOBS:-3}" --target ironwake
fi
exec python3 "$root/tools/soak.py" --game "${SOAK_GAME:-$root/build/asan/app/ironwake}" --levels "${SOAK_LEVELS:-200}" \
  ${SOAK_SEED:+--seed "$SOAK_SEED"}
