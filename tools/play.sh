#!/usr/bin/env bash
# Starts the game in a window when there is a display, or plays the demo in the terminal when
# there is none (or the display cannot give us a window).
set -uo pipefail
cd "$(dirname "$0")/.."
bin=./build/default/app/ironwake
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$bin" "$@"
  rc=$?
  # 3: no window could be opened on this display.
  [ $rc -ne 3 ] && exit $rc
  echo "The game could not open a window: playing the demo on autopilot instead."
else
  echo "No display found: playing the demo on autopilot (run with a display for the real game)."
fi
"$bin" --headless --demo "$@"
rc=$?
# 1 only says the autopilot gave a level up (the summary line shows it); that is no fault of the run.
[ $rc -eq 1 ] && exit 0
exit $rc
