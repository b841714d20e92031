#!/usr/bin/env bash
# Starts the game in a window when there is a display, or plays the demo in the terminal when
# there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=./build/default/app/ironwake
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
echo "No display found: playing the demo on autopilot (run with a display for the real game)."
exec "$bin" --headless --demo "$@"
