#!/usr/bin/env bash
# Cross-builds the game and its tests for aarch64 and runs the headless tests under qemu-user.
# IW_ARM64_EXCLUDE (a ctest regular expression) leaves tests out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-arm64.sh
JOBS=${JOBS:-$(nproc)}
# Release code without debug info keeps the emulated build small; warnings stay as they are.
cmake -S . -B build/arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" -DIW_BUILD_BENCH=OFF >/dev/null
cmake --build build/arm64 -j "$JOBS"
cd build/arm64
# Tests that start the game run it through the emulator too.
IW_GAME_EMULATOR=qemu-aarch64 ctest -j "$JOBS" --timeout 900 --output-on-failure ${IW_ARM64_EXCLUDE:+-E "$IW_ARM64_EXCLUDE"}
