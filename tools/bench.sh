#!/usr/bin/env bash
# Measures the performance budget and prints it as a table:
#   headless level 9 on autopilot, 60 game seconds (game seconds per wall second; one thread),
#   rendered level 9 at 1280x720 offscreen (frame time median / p99) against the ocean and sky
#   alone, heap allocations per frame in steady play, peak memory, cold start to the menu.
# Usage: tools/bench.sh [BUILD_DIR]   (default build/default; needs ironwake and iw_bench built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
bin=$build/app/ironwake
bench=$build/bench/iw_bench
[ -x "$bin" ] || { echo "bench: $bin is not built" >&2; exit 2; }
out=$(mktemp -d /tmp/iw-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT
export SDL_AUDIODRIVER=dummy
# Headless runs are single-threaded, so they use one core anyway; BENCH_CORE=N also pins them
# to core N (on a busy machine that core may be shared, so it is off by default).
one_core=()
if [ -n "${BENCH_CORE:-}" ] && command -v taskset >/dev/null; then one_core=(taskset -c "$BENCH_CORE"); fi
pin=()
run() {  # run NAME ARGS...: one ironwake run with its own store, stats in $out/NAME.json
  local name=$1; shift
  "${pin[@]}" "$bin" --data-dir "$out/data-$name" --fresh --seed 7 --stats "$out/$name.json" "$@" \
    >"$out/$name.log" 2>&1 || { echo "bench: run $name failed, see its log:" >&2; tail -20 "$out/$name.log" >&2; exit 1; }
}
get() { python3 -c 'import json,sys
v=json.load(open(sys.argv[1]))
for k in sys.argv[2].split("."): v=v.get(k) if isinstance(v,dict) else None
print("n/a" if v is None else round(v, 3) if isinstance(v, float) else v)' "$1" "$2"; }

echo "measuring (this takes a minute or two)..." >&2
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
# Headless on one core: level 9 on autopilot for 60 game seconds (3600 frames at 1/60 s), the
# level played again whenever it ends, so every frame is play.
pin=("${one_core[@]}")
run headless --headless --demo --level 9 --demo-levels 1 --demo-loop --demo-retries 100 --frames 3600
# Rendered: level 9 at 1280x720 on the software renderer (which uses every core), no frame limiter.
pin=()
SDL_VIDEODRIVER=offscreen run rendered --demo --level 9 --demo-levels 1 --demo-loop --demo-retries 100 \
  --frames 400 --width 1280 --height 720 --no-frame-limit
# Cold start to the first menu frame, headless and rendered: the best of three.
for i in 1 2 3; do
  run "cold$i" --headless --frames 1
  SDL_VIDEODRIVER=offscreen run "coldgl$i" --frames 1 --width 1280 --height 720
done
best() { for i in 1 2 3; do get "$out/$1$i.json" startToFirstMenuFrameSeconds; done | sort -g | head -1; }
cold=$(best cold)
coldgl=$(best coldgl)
# The ocean and sky alone at 1280x720 (the benchmark of the ocean package), as the yardstick
# of the rendered frame.
ocean_ms=n/a
if [ -x "$bench" ]; then
  SDL_VIDEODRIVER=offscreen "$bench" --benchmark_filter='BM_OceanFrame1280x720' \
    --benchmark_out="$out/ocean.json" --benchmark_out_format=json >"$out/ocean.log" 2>&1 || true
  ocean_ms=$(python3 -c 'import json,sys
try:
  b=[x for x in json.load(open(sys.argv[1]))["benchmarks"] if "error_occurred" not in x]
  print(round(b[0]["real_time"] * {"ms":1,"us":1e-3,"ns":1e-6}[b[0]["time_unit"]], 2) if b else "n/a")
except Exception: print("n/a")' "$out/ocean.json")
fi
# The same level in the benchmark program: 3600 frames of play only (restarts outside the timing).
level_rate=n/a
if [ -x "$bench" ]; then
  SDL_VIDEODRIVER=offscreen "${one_core[@]}" "$bench" --benchmark_filter='BM_HeadlessLevel/9' \
    --benchmark_out="$out/level.json" --benchmark_out_format=json >"$out/level.log" 2>&1 || true
  level_rate=$(python3 -c 'import json,sys
try:
  b=[x for x in json.load(open(sys.argv[1]))["benchmarks"] if "error_occurred" not in x]
  print(round(b[0]["game_s_per_wall_s"], 1) if b else "n/a")
except Exception: print("n/a")' "$out/level.json")
fi
h=$out/headless.json r=$out/rendered.json
ratio=$(python3 -c 'import sys
try: print(round(float(sys.argv[1])/float(sys.argv[2]),2))
except Exception: print("n/a")' "$(get "$r" frameTimeMs.median)" "$ocean_ms")

# The machine's state: a loaded machine (shared builds) moves every figure, so say how loaded.
gl=$(sed -n 's/.*OpenGL ES [0-9.]* \(.*\)$/\1/p' "$out/coldgl1.log" | head -1)
cat <<MACHINE
$(nproc) cores, ${gl:-renderer n/a}; load average (1, 5, 15 min) $load_before before and $(cut -d' ' -f1-3 /proc/loadavg) after measuring; $(date -u +%Y-%m-%d).

MACHINE
cat <<TABLE
| measurement | this machine | target |
|---|---|---|
| headless level 9, autopilot, one core: game seconds per wall second, play only (iw_bench BM_HeadlessLevel/9) | $level_rate | >= 500 |
| the same as a demo run, with its restarts and scene loads (ironwake --stats) | $(get "$h" gameSecondsPerWallSecond) ($(get "$h" gameSeconds) game s in $(get "$h" wallSeconds) s) | |
| headless frame time median / p99 / max (ms) | $(get "$h" frameTimeMs.median) / $(get "$h" frameTimeMs.p99) / $(get "$h" frameTimeMs.max) | |
| rendered level 9 1280x720 frame time median / p95 / p99 (ms) | $(get "$r" frameTimeMs.median) / $(get "$r" frameTimeMs.p95) / $(get "$r" frameTimeMs.p99) | |
| ocean and sky alone 1280x720 frame time (ms) | $ocean_ms | |
| rendered level median / ocean and sky alone | $ratio | <= 3 |
| heap allocations per frame, steady play, headless: mean / median / max | $(get "$h" heapAllocations.perFrameMean) / $(get "$h" heapAllocations.perFrameMedian) / $(get "$h" heapAllocations.perFrameMax) | 0 |
| heap allocations per frame, steady play, rendered: mean / median / max | $(get "$r" heapAllocations.perFrameMean) / $(get "$r" heapAllocations.perFrameMedian) / $(get "$r" heapAllocations.perFrameMax) | 0 |
| peak resident memory, headless / rendered (MB) | $(get "$h" peakResidentMB) / $(get "$r" peakResidentMB) | < 200 |
| cold start to first menu frame, headless / rendered (s, best of 3) | $cold / $coldgl | < 0.5 |
| start to first level frame, headless (s) | $(get "$h" startToFirstLevelFrameSeconds) | |
TABLE
