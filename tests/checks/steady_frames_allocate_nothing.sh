#!/usr/bin/env bash
# Every level on autopilot, headless: no steady frame may allocate. Usage: EXE OUTDIR
set -u
exe=$1
out=$2
mkdir -p "$out"
fail=0
for level in 0 1 2 3 4 5 6 7 8 9; do
  stats="$out/level$level.json"
  if ! "$exe" --headless --data-dir "$out/data$level" --fresh --scene GamePlay --level "$level" --autopilot \
      --frames 3600 --stats "$stats" >"$out/level$level.log" 2>&1; then
    echo "level $level: the run failed (see $out/level$level.log)"
    fail=1
    continue
  fi
  # Builds without the counting allocator (sanitizers) have nothing to check.
  if grep -q '"counted": false' "$stats"; then
    echo "level $level: allocations not counted in this build"
    continue
  fi
  frames=$(sed -n 's/.*"framesWithAllocations": \([0-9]*\).*/\1/p' "$stats")
  if [ "$frames" != "0" ]; then
    echo "level $level: ${frames:-no} steady frames allocated (IW_ALLOC_TRACE=1 shows where)"
    fail=1
  fi
done
exit $fail
