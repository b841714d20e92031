#!/usr/bin/env bash
# Measures the performance budget, prints it as a table and writes it to bench/README.md:
#   headless level 9 on autopilot (game seconds per wall second, median of 5; one thread),
#   rendered level 9 at 1280x720 offscreen at the low and medium graphics levels (frame time
#   median / p99), a level held to 8 fps against the wall clock, the height query, frame time
#   against the number of boats, heap allocations per steady frame, peak memory, cold start.
# Usage: tools/bench.sh [BUILD_DIR]   (default build/default; needs ironwake and iw_bench built)
#   BENCH_CORE=N pins the headless runs to core N; BENCH_GL_CORES=LIST (default 8-13 where the
#   machine has them) pins the rendered ones, with LP_NUM_THREADS=4 renderer threads.
#   BENCH_README=0 prints the table only.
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
for i in 1 2 3 4 5; do
  run "headless$i" --headless --scene GamePlay --level 9 --autopilot --frames 3600
done
# Rendered: level 9 at 1280x720 on the software renderer, no frame limiter, at the settings'
# low and medium levels, on pinned cores with a fixed renderer thread count.
export LP_NUM_THREADS=${LP_NUM_THREADS:-4}
gl_cores=${BENCH_GL_CORES:-}
[ -z "$gl_cores" ] && [ "$(nproc)" -ge 14 ] && gl_cores=8-13
pin=()
if [ -n "$gl_cores" ] && command -v taskset >/dev/null; then pin=(taskset -c "$gl_cores"); fi
for q in low medium; do
  SDL_VIDEODRIVER=offscreen run "rendered_$q" --scene GamePlay --level 9 --no-frame-limit --frames 1200 \
    --width 1280 --height 720 --quality "$q"
done
# Real speed at a low frame rate: level 9 rendered, on autopilot, held to 8 fps; over the 60 s
# of play after the level's warm-up (steadyPlay: without the load's stall), the frame clock
# (before pauses and hit-stops) against the wall clock.
SDL_VIDEODRIVER=offscreen run slow --scene GamePlay --level 9 --autopilot --fps-limit 8 --frames 600 \
  --width 1280 --height 720
pin=()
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
# The benchmark program: the level, play only (restarts outside the timing); the height query;
# frame time against the number of boats.
level_rate=n/a height_ns=n/a scale_h=n/a scale_r=n/a scale_rc=n/a
bval() { python3 -c 'import json,sys
try:
  b=[x for x in json.load(open(sys.argv[1]))["benchmarks"] if "error_occurred" not in x and x["name"].startswith(sys.argv[2])]
  print(round(b[0][sys.argv[3]], 1) if b else "n/a")
except Exception: print("n/a")' "$@"; }
# "t(1) / t(10) / t(40) / t(100) us; per added boat a / b / c" from the scale runs' median frames
# (the best of the repetitions: load from other work only ever adds), and whether the cost per boat
# is flat: every figure within 20 % of the smallest.
scale() { python3 -c 'import json,sys
try:
  b=[x for x in json.load(open(sys.argv[1]))["benchmarks"] if "error_occurred" not in x and x["name"].startswith(sys.argv[2])
     and x.get("run_type") != "aggregate"]
  t={}
  for x in b:
    k=int(x["boats"]); v=x.get("us_median_frame", x["us_per_frame"])
    # "cpu": time on the main thread (the game and the driver calls it makes), without the
    # renderer worker threads, whose fill time swings with what covers the screen.
    if len(sys.argv) > 3 and sys.argv[3] == "cpu": v = x["cpu_time"] * {"ms": 1000, "us": 1, "ns": 0.001}[x["time_unit"]]
    t[k]=min(t.get(k, v), v)
  n=sorted(t); per=[(t[k]-t[n[0]])/(k-n[0]) for k in n[1:]]
  # Where the boats cost less than the frame-to-frame noise the spread says nothing.
  if min(per) > 0:
    spread = 100*(max(per)/min(per)-1)
    verdict = "spread %.0f %%: %s" % (spread, "linear within 20 %" if spread <= 20 else "NOT linear within 20 %")
  else:
    verdict = "below the noise of the frame"
  print(" / ".join("%.0f" % t[k] for k in n) + " us; per added boat " + " / ".join("%.1f" % p for p in per) +
        " us (" + verdict + ")")
except Exception: print("n/a")' "$@"; }
if [ -x "$bench" ]; then
  "${one_core[@]}" "$bench" --benchmark_filter='BM_HeadlessLevel/9|BM_OceanGetHeightAt' \
    --benchmark_out="$out/level.json" --benchmark_out_format=json >"$out/level.log" 2>&1 || true
  level_rate=$(bval "$out/level.json" BM_HeadlessLevel/9 game_s_per_wall_s)
  height_ns=$(bval "$out/level.json" BM_OceanGetHeightAt real_time)
  "${one_core[@]}" "$bench" --benchmark_filter='BM_ScaleHeadless' --benchmark_repetitions=3 \
    --benchmark_out="$out/scaleh.json" --benchmark_out_format=json >"$out/scaleh.log" 2>&1 || true
  scale_h=$(scale "$out/scaleh.json" BM_ScaleHeadless)
  SDL_VIDEODRIVER=offscreen "${pin[@]}" "$bench" --benchmark_filter='BM_ScaleRendered' --benchmark_repetitions=3 \
    --benchmark_out="$out/scale.json" --benchmark_out_format=json >"$out/scale.log" 2>&1 || true
  scale_r=$(scale "$out/scale.json" BM_ScaleRendered)
  scale_rc=$(scale "$out/scale.json" BM_ScaleRendered cpu)
fi
median_of() { for i in 1 2 3 4 5; do get "$out/headless$i.json" "$1"; done | sort -g | sed -n 3p; }
h=$out/headless1.json rl=$out/rendered_low.json rm=$out/rendered_medium.json sl=$out/slow.json
headless_rate=$(median_of gameSecondsPerWallSecond)
ratio=$(python3 -c 'import sys
try: print(round(float(sys.argv[1])/float(sys.argv[2]),2))
except Exception: print("n/a")' "$(get "$rm" frameTimeMs.median)" "$ocean_ms")
realtime=$(python3 -c 'import json,sys
try:
  d=json.load(open(sys.argv[1]))["steadyPlay"]; c=d["frameClockSeconds"]; w=d["wallSeconds"]
  print("%.2f s of frame clock in %.2f wall s (%.1f %%; %.2f game s after pauses and hit-stops)" % (c, w, 100*c/w, d["gameSeconds"]))
except Exception: print("n/a")' "$sl")
allocs() { echo "$(get "$1" heapAllocations.framesWithAllocations) of $(get "$1" heapAllocations.steadyFrames) (mean $(get "$1" heapAllocations.perFrameMean), max $(get "$1" heapAllocations.perFrameMax))"; }

# The machine's state: a loaded machine (shared builds) moves every figure, so say how loaded.
gl=$(sed -n 's/.*OpenGL ES [0-9.]* \(.*\)$/\1/p' "$out/coldgl1.log" | head -1)
pins="headless runs on cores ${BENCH_CORE:-any}, rendered on ${gl_cores:-any} with LP_NUM_THREADS=$LP_NUM_THREADS"
machine_line="$(nproc) cores, ${gl:-renderer n/a}; $pins; load average (1, 5, 15 min) $load_before before and $(cut -d' ' -f1-3 /proc/loadavg) after measuring; $(date -u +%Y-%m-%d)."
echo "$machine_line"
echo
table=$(cat <<TABLE
| measurement | this machine | target |
|---|---|---|
| headless level 9, autopilot, 3600 frames: game seconds per wall second, median of 5 (\`ironwake --headless --scene GamePlay --level 9 --autopilot --frames 3600 --stats s.json\`) | $headless_rate | >= 500 |
| the same level, play only (iw_bench BM_HeadlessLevel/9) | $level_rate | >= 500 |
| rendered level 9 1280x720, low: frame time median / p99 (ms) (\`--scene GamePlay --level 9 --no-frame-limit --frames 1200 --quality low\`) | $(get "$rl" frameTimeMs.median) / $(get "$rl" frameTimeMs.p99) | <= 16.7, p99 <= 2x median |
| the same at medium | $(get "$rm" frameTimeMs.median) / $(get "$rm" frameTimeMs.p99) | <= 25, p99 <= 2x median |
| ocean and sky alone 1280x720 frame time (ms, iw_bench BM_OceanFrame1280x720) | $ocean_ms | |
| rendered level (medium) / ocean and sky alone | $ratio | <= 3 |
| level 9 rendered, held to 8 fps (\`--scene GamePlay --level 9 --autopilot --fps-limit 8 --frames 600\`): frame clock against wall clock over the play after the warm-up (\`steadyPlay\`) | $realtime | within 2 % |
| height query GetHeightAt (ns, iw_bench BM_OceanGetHeightAt) | $height_ns | <= 50 |
| boats added to level 0: 1 / 10 / 40 / 100, headless median frame, best of 3 (iw_bench BM_ScaleHeadless) | $scale_h | per boat flat within 20 % |
| the same rendered (iw_bench BM_ScaleRendered, offscreen, medium): wall-clock median frame | $scale_r | |
| the same rendered: the main thread's CPU time per frame | $scale_rc | per boat flat within 20 % |
| frames with heap allocations in steady play, headless | $(allocs "$h") | 0 |
| the same rendered, low / medium | $(allocs "$rl") / $(allocs "$rm") | 0 |
| peak resident memory, headless / rendered low / medium (MB) | $(get "$h" peakResidentMB) / $(get "$rl" peakResidentMB) / $(get "$rm" peakResidentMB) | <= 200 |
| cold start to first menu frame, headless / rendered (s, best of 3) | $cold / $coldgl | < 0.5 |
| start to first level frame, headless (s) | $(get "$h" startToFirstLevelFrameSeconds) | |
TABLE
)
echo "$table"
if [ "${BENCH_README:-1}" != 0 ]; then
  {
    cat <<'HEAD'
# Benchmarks

Written by `tools/bench.sh [BUILD_DIR]` from its own run (build `ironwake` and `iw_bench`
first; it builds nothing). `build/default/bench/iw_bench` runs the Google Benchmark cases on
their own. The rendered rows use Mesa's software renderer through `SDL_VIDEODRIVER=offscreen`
on pinned cores (`BENCH_GL_CORES`, default 8-13) with `LP_NUM_THREADS=4`; the headless ones
use one thread (`BENCH_CORE=N` pins them). On a shared, loaded machine every figure moves by up
to a factor of two or three: the load average is stated with the run.

## Last run

HEAD
    echo "$machine_line"
    echo
    echo "$table"
  } > bench/README.md
  echo "bench: wrote bench/README.md" >&2
fi
